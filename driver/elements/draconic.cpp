/*
 * Turns a file of nine-line draconic sets into a uniform work catalogue, and judges a set by
 * propagating an older one to its epoch. An import flows from the chosen file through normalising
 * and a trial parse to the written catalogue, so a refused file never reaches the write. Each
 * cleaned line travels with its source line number, which the trial parse uses when it reports a
 * fault. The comparison works on parsed catalogue entries instead: it picks a partner, computes
 * both positions with the same orbit model and shows the difference.
 */
#include "driver/elements/draconic.h"

#include <cmath>
#include <optional>

#include "common/earth_model.h"
#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/time.h"
#include "driver/astro.h"
#include "driver/elements/catalogue_scan.h"
#include "driver/kit/screen_kit.h"
#include "orbitlib/intermediate_orbit.h"
#include "orbitlib/position.h"

namespace zelmor::driver {
namespace {

// Open ranges of period (minutes) and inclination (degrees) that identify a satellite. The period
// ranges do not overlap, so a set matches at most one row; if rows did overlap, the later one
// would win.
struct KnownSatellite {
  const char* prefix;
  double period_low, period_high, inclination_low, inclination_high;
};
constexpr KnownSatellite kKnown[] = {{"Topex   ", 111, 113, 65.5, 66.5},
                                     {"Geos 3  ", 100.5, 102.5, 114.5, 115.5},
                                     {"Arcon  ", 129, 131, 63, 64},
                                     {"AJISAI ", 114.5, 116.5, 49.5, 50.5}};

std::optional<double> Number(const std::string& text) {
  const FirstWord w = FirstWordNumber(text);
  if (w.error != 0) return std::nullopt;
  return w.number;
}

}  // namespace

// Words are separated by blanks alone. On failure the word is still returned, so the caller can
// quote it, while the number must not be used.
FirstWord FirstWordNumber(const std::string& line) {
  FirstWord out;
  const auto a = line.find_first_not_of(' ');
  if (a == std::string::npos) {
    out.error = 1;
    return out;
  }
  const auto b = line.find(' ', a);
  out.word = line.substr(a, b == std::string::npos ? std::string::npos : b - a);
  try {
    out.number = ParseRealField(out.word, 0);
  } catch (const FieldError&) {
    // This value stands when every character is permitted but the word as a whole does not
    // convert. Otherwise the loop replaces it with the place of the first foreign character,
    // counted within the word and not the line: "12x4" gives 3.
    out.error = 1;
    for (std::size_t i = 0; i < out.word.size(); ++i) {
      const char c = out.word[i];
      if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'E' || c == 'e' ||
            c == 'D' || c == 'd')) {
        out.error = static_cast<int>(i) + 1;
        break;
      }
    }
  }
  return out;
}

CleanedCatalogue NormaliseDraconicFile(const TextFile& file) {
  std::size_t next = 0;
  // Lines shorter than three characters count as blank and are skipped. Because the index has
  // already moved on when a line is returned, it then equals that line's number counted from 1,
  // which is what the source numbers rely on.
  auto next_line = [&]() -> std::optional<std::string> {
    while (next < file.lines.size()) {
      const std::string& line = file.lines[next++];
      if (line.size() >= 3) return line;
    }
    return std::nullopt;
  };
  CleanedCatalogue out;
  std::vector<std::string> written;
  while (true) {
    const std::optional<std::string> name_line = next_line();
    if (!name_line) break;
    std::vector<std::string> block = {TrimBlanks(name_line->substr(0, 20))};
    std::vector<int> from = {static_cast<int>(next)};
    for (int k = 1; k <= 8; ++k) {
      const std::optional<std::string> line = next_line();
      if (!line) break;
      if (k <= 2) {
        block.push_back(TrimBlanks(line->substr(0, 20)));
        from.push_back(static_cast<int>(next));
        continue;
      }
      const FirstWord w = FirstWordNumber(*line);
      // A set may omit the change of period. A fourth value above 0.001, say 66.04, is therefore
      // taken as the inclination: 0.0 fills slot 4, the extra step of k puts 66.04 in slot 5, and
      // the block still ends with nine lines.
      if (k == 4 && w.error == 0 && w.number > 0.001) {
        block.push_back("0.0");  // no change of period: this line is the inclination
        from.push_back(0);
        ++k;
      }
      // An unreadable value does not stop the cleaning. The error text takes its slot, so later
      // values keep their places and the trial parse meets the fault at the right line.
      block.push_back(
          w.error == 0 ? w.word : "Error" + FormatInt(w.error, 5) + "  " + *line + "  " + w.word);
      from.push_back(static_cast<int>(next));
    }
    // A set cut short by the end of the file is dropped, which also keeps the fixed indexes below
    // within the block.
    if (block.size() < 9) break;
    const std::optional<double> period = Number(block[3]);
    const std::optional<double> inclination = Number(block[5]);
    if (period && inclination) {
      for (const KnownSatellite& k : kKnown) {
        if (*period > k.period_low && *period<k.period_high&& * inclination> k.inclination_low &&
            *inclination < k.inclination_high) {
          // The second line of the set becomes part of the name, so several sets of one known
          // satellite stay distinct in the duplicate test, which has to follow this renaming. The
          // first set of a name is kept.
          block[0] = k.prefix + block[1];
        }
      }
    }
    bool seen = false;
    for (const std::string& name : written) seen = seen || name == block[0];
    if (seen) continue;
    written.push_back(block[0]);
    out.lines.insert(out.lines.end(), block.begin(), block.end());
    out.source_lines.insert(out.source_lines.end(), from.begin(), from.end());
  }
  return out;
}

void CheckDraconicSets(const CleanedCatalogue& cleaned, const std::string& file) {
  for (CatalogueEntry entry :
       ParseCatalogue({"KDrOne.tmp", cleaned.lines}, ElementFormat::kDraconic)) {
    for (int& line : entry.lines) {
      if (line > 0) line = cleaned.source_lines[static_cast<std::size_t>(line - 1)];
    }
    ParseDraconicValues(entry, file);
  }
}

// The index must be valid, as it is not checked here. The result is empty when the current set
// does not parse or no other set qualifies.
std::optional<int> ComparisonPartner(const std::vector<CatalogueEntry>& sets, int current) {
  auto parse = [](const CatalogueEntry& e) -> std::optional<DraconicSet> {
    try {
      return ParseDraconicValues(e, "KDrOne.tmp");
    } catch (const InputError&) {
      return std::nullopt;
    }
  };
  const std::optional<DraconicSet> c = parse(sets[static_cast<std::size_t>(current)]);
  if (!c) return std::nullopt;
  struct Candidate {
    int index;
    double days;
  };
  std::vector<Candidate> candidates;
  for (int k = 0; k < static_cast<int>(sets.size()); ++k) {
    if (k == current) continue;
    const std::optional<DraconicSet> b = parse(sets[static_cast<std::size_t>(k)]);
    if (!b) continue;
    const double days = c->Epoch() - b->Epoch();
    // Strict limits on the age rule out a set with the same epoch as well as later ones: epochs
    // 100.0 and 90.0 give 10 days and pass, equal epochs give 0 and do not.
    if (std::fabs(b->period - c->period) < 1.0 &&
        std::fabs(b->inclination - c->inclination) < 1.0 && days > 0.0 && days < 35.0) {
      if (candidates.size() == 5) candidates.pop_back();
      candidates.push_back({k, days});
    }
  }
  if (candidates.empty()) return std::nullopt;
  const Candidate* best = &candidates.front();
  for (const Candidate& candidate : candidates) {
    if (candidate.days < best->days) best = &candidate;
  }
  return best->index;
}

PositionDifference CompareElementSets(const DraconicSet& current, const DraconicSet& earlier) {
  constexpr double mu = kEarthMu, c = kEarthCentresDistance, sigma = kEarthCentresShift;
  // Gives the position dt seconds after the epoch of a set. A draconic set starts at the ascending
  // node, so the elements are first turned into a mean anomaly there and then carried forward by
  // the theory's rates.
  auto position = [&](const DraconicSet& s, double dt) {
    const double e = std::sqrt(s.l * s.l + s.h * s.h);
    // l and h are e times the cosine and sine of the argument of perigee. A circular orbit has no
    // perigee, so zero is used and the division by e avoided.
    const double omega = e > 0.0 ? AngleFromSinCos(s.h / e, s.l / e) : 0.0;
    // At the node the argument of latitude is zero, which makes the true anomaly minus the
    // argument of perigee.
    const double v = -omega;
    const double f = 1.0 / (1.0 + e * std::cos(v));
    const double sin_e = std::sqrt(1.0 - e * e) * std::sin(v) * f;
    const double cos_e = f * (std::cos(v) + e);
    // The arctangent yields only the difference between eccentric and true anomaly, so E stays on
    // the same revolution as v. Kepler's equation below then gives the mean anomaly.
    const double E = v + std::atan((std::cos(v) * sin_e - std::sin(v) * cos_e) /
                                   (std::cos(v) * cos_e + std::sin(v) * sin_e));
    const double m = E - e * sin_e;
    // Revolutions per day: a period of 112 minutes gives about 12.857. The axis below follows from
    // Kepler's third law with this rate in radians per second.
    const double n = 1440.0 / s.period;
    const double a = std::exp(std::log(mu / std::pow(kTwoPi * n / kSecondsPerDay, 2)) / 3.0);
    const double ci = std::cos(s.inclination * kPi / 180.0);
    // Both sets go from draconic to anomalistic motion alike, as the conversion of a set does.
    const double n1 =
        n - 0.0008115 * n * std::pow(kEarthRadius / a, 2) * (5 * ci * ci - 1) / (1 - e * e);
    TheoryParameters p{};
    p[parameter::kMu] = mu;
    p[parameter::kEarthRadius] = kEarthRadius;
    p[parameter::kDistance] = c;
    p[parameter::kAsymmetry] = sigma;
    // The mean motion correction depends on the parameters it helps to compute, so each pass feeds
    // back the value of the pass before; the first starts from zero. The inclination goes in as
    // degrees, unlike the angles below, which are radians.
    for (int pass = 0; pass < 3; ++pass) {
      const double nu = kTwoPi * n1 / kSecondsPerDay * (1.0 - p[parameter::kMeanMotionCorrection]);
      p = orbitlib::SecondOrderCoefficients(orbitlib::MeanElementIteration(
          orbitlib::MeanMotionToAxisExtended(p, mu, c, sigma, nu, e, s.inclination)));
    }
    const orbitlib::Triple angles = {m + p[parameter::kMeanAnomalyRate] * dt,
                                     omega + kPi / 2 + p[parameter::kPerigeeRate] * dt,
                                     s.node * kPi / 180.0 - kPi / 2 + p[parameter::kNodeRate] * dt};
    return orbitlib::ElementsToPosition(p, angles);
  };
  const orbitlib::Vector3 rc = position(current, 0.0);
  const orbitlib::Vector3 rb =
      position(earlier, (current.Epoch() - earlier.Epoch()) * kSecondsPerDay);
  return {rb.x - rc.x, rb.y - rc.y, rb.z - rc.z};
}

void ShowDraconicComparison(Ui& ui, const std::vector<CatalogueEntry>& sets, int current) {
  // The whole area is cleared first, since the refusal box is shorter than the full panel and
  // would leave old rows visible beneath it.
  ui.ClearBox(28, 14, 78, 25, colour::kBackground);
  if (current < 0 || current >= static_cast<int>(sets.size())) return;
  const std::optional<int> partner = ComparisonPartner(sets, current);
  if (!partner) {
    ui.ClearBox(28, 14, 78, 16, colour::kPanelBackground);
    ui.TextColour(7);
    ui.DrawFrame();
    ui.WriteAt(4, 2, "it is not possible to try to compare elements");
    return;
  }
  // Parsing again does not throw here, because the partner search has already parsed both sets
  // successfully.
  const DraconicSet c = ParseDraconicValues(sets[static_cast<std::size_t>(current)], "KDrOne.tmp");
  const DraconicSet b = ParseDraconicValues(sets[static_cast<std::size_t>(*partner)], "KDrOne.tmp");
  ui.ClearBox(28, 14, 78, 24, colour::kPanelBackground);
  ui.DrawFrame();
  ui.TextColour(7);
  ui.WriteAt(3, 2, "to compare a prognoz of position has been made");
  auto date = [&](const DraconicSet& s) {
    const CalendarDate d = MjdToDate(s.Epoch());
    ui.TextColour(colour::kHighlightText);
    ui.Write(FormatInt(d.day, 4) + FormatInt(d.month, 3) + FormatInt(d.year, 5));
    ui.TextColour(7);
  };
  ui.WriteAt(9, 3, "from");
  date(b);
  ui.WriteAt(27, 3, "  to");
  date(c);
  const PositionDifference d = CompareElementSets(c, b);
  ui.WriteAt(8, 5, "residuals in position are the next :");
  const char* axes[] = {"for the X axes", "for the Y axes", "for the Z axes"};
  const double values[] = {d.x, d.y, d.z};
  for (int k = 0; k < 3; ++k) {
    ui.TextColour(7);
    ui.WriteAt(8, 6 + k, axes[k]);
    ui.TextColour(colour::kPanelText);
    // The placeholder is eleven characters wide like the formatted number, so the unit stays
    // aligned.
    ui.Write(std::isfinite(values[k]) ? FormatFixed(values[k], 11, 3) : "        ???");
    ui.TextColour(7);
    ui.Write("  kilometer");
  }
  const double size = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  ui.WriteAt(5, 10,
             !(size < 100.0) ? "difference between two sets  is  too large"
                             : "two sets of the elements  are in agreement");
}

Outcome ImportDraconicCatalogue(Ui& ui) {
  const std::vector<std::string> files = ScanCatalogueFiles(CatalogueKind::kDraconic);
  if (files.empty()) return Outcome::kNothingDone;
  ui.ClearBox(1, 3, 80, 25, colour::kBackground);
  const std::optional<std::string> chosen = ChooseListedFile(ui, files, PlainPreview, true);
  if (!chosen) return Outcome::kCancelled;
  const CleanedCatalogue cleaned = NormaliseDraconicFile(ReadTextFile(*chosen));
  try {
    // This has to come before the commit, so that a refused file leaves the existing work
    // catalogue as it was.
    CheckDraconicSets(cleaned, *chosen);
  } catch (const InputError& error) {
    ShowInputError(ui, error);
    return Outcome::kCancelled;
  }
  TextWriter out;
  for (const std::string& line : cleaned.lines) out.Line(line);
  out.Commit("KDrOne.tmp");
  return Outcome::kDone;
}

}  // namespace zelmor::driver
