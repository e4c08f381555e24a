#include "common/earth_rotation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "common/units.h"

namespace zelmor {
namespace {

std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

std::optional<double> ToNumber(std::string_view token) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  double value = 0.0;
  auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<EarthRotationValues> EarthRotationTable::ParseLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  for (char c : line) {
    bool allowed =
        (c >= '0' && c <= '9') || c == '.' || c == ' ' || c == '\t' || c == '-' || c == '+';
    if (!allowed) return std::nullopt;
  }
  auto tokens = Tokens(line);
  if (tokens.empty()) return std::nullopt;
  auto date_at = [&](std::size_t i) -> std::optional<double> {
    if (i >= tokens.size()) return std::nullopt;
    auto date = ToNumber(tokens[i]);
    if (!date || *date <= 42000.0) return std::nullopt;
    return date;
  };
  std::size_t date_index = 0;
  if (tokens[0].find('.') == std::string_view::npos && (date_at(1) || !date_at(0))) date_index = 1;
  auto date = date_at(date_index);
  if (!date) return std::nullopt;
  auto value = [&](std::size_t k) {
    std::size_t i = date_index + k;
    if (i >= tokens.size()) return 0.0;
    return ToNumber(tokens[i]).value_or(0.0);
  };
  return EarthRotationValues{*date, value(1), value(2), value(3)};
}

EarthRotationTable EarthRotationTable::Parse(const TextFile& file) {
  std::vector<EarthRotationValues> rows;
  for (const auto& line : file.lines) {
    if (auto values = ParseLine(line)) rows.push_back(*values);
  }
  // Tables come newest first as well as oldest first; the values are taken by date either way.
  std::stable_sort(
      rows.begin(), rows.end(),
      [](const EarthRotationValues& a, const EarthRotationValues& b) { return a.mjd < b.mjd; });
  return EarthRotationTable(std::move(rows));
}

EarthRotationTable EarthRotationTable::Read() {
  std::vector<EarthRotationValues> rows;
  if (auto file = ReadTextFileIfExists("ERP.PGM")) rows = Parse(*file).rows_;
  if (auto file = ReadTextFileIfExists("ERP.cur")) {
    std::vector<EarthRotationValues> current = Parse(*file).rows_;
    if (rows.empty()) return EarthRotationTable(std::move(current));
    // ERP.cur lengthens ERP.PGM at either end; where both have dates, ERP.PGM's are kept.
    std::vector<EarthRotationValues> joined;
    for (const auto& row : current) {
      if (row.mjd < rows.front().mjd) joined.push_back(row);
    }
    joined.insert(joined.end(), rows.begin(), rows.end());
    for (const auto& row : current) {
      if (row.mjd > rows.back().mjd) joined.push_back(row);
    }
    rows = std::move(joined);
  }
  return EarthRotationTable(std::move(rows));
}

std::optional<double> EarthRotationTable::End() const {
  if (rows_.empty()) return std::nullopt;
  return rows_.back().mjd + kEarthRotationCarryDays;
}

std::optional<EarthOrientation> EarthRotationTable::At(double mjd) const {
  if (rows_.empty() || mjd < rows_.front().mjd || mjd > *End()) return std::nullopt;
  auto in_radians = [](const EarthRotationValues& row) {
    return EarthOrientation{row.x_arcsec * kRadiansPerArcsecond,
                            row.y_arcsec * kRadiansPerArcsecond,
                            row.utc_minus_ut1 / kSecondsPerDay};
  };
  if (mjd >= rows_.back().mjd) return in_radians(rows_.back());
  auto next =
      std::upper_bound(rows_.begin(), rows_.end(), mjd,
                       [](double t, const EarthRotationValues& row) { return t < row.mjd; });
  auto prev = next - 1;
  double h = next->mjd - prev->mjd;
  if (std::abs(h) < 0.1) h = 1e10;
  double f = (mjd - prev->mjd) / h;
  auto between = [f](double a, double b) { return a + (b - a) * f; };
  return EarthOrientation{between(prev->x_arcsec, next->x_arcsec) * kRadiansPerArcsecond,
                          between(prev->y_arcsec, next->y_arcsec) * kRadiansPerArcsecond,
                          between(prev->utc_minus_ut1, next->utc_minus_ut1) / kSecondsPerDay};
}

}  // namespace zelmor
