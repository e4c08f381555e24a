/*
 * Cleans a draconic element file into blocks of nine lines and writes them as the work catalogue
 * KDrOne.tmp. ImportDraconicCatalogue lets the operator choose the file, NormaliseDraconicFile
 * builds the blocks, and FirstWordNumber reduces each value line to its first word. A value that
 * does not convert stays in the block as an "Error" line, so the block keeps its length.
 */
#include "driver/draconic.h"

#include <optional>

#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"
#include "driver/catalogue_scan.h"
#include "driver/screen_kit.h"

namespace zelmor::driver {
namespace {

struct KnownSatellite {
  const char* prefix;
  double period_low, period_high, inclination_low, inclination_high;
};
// The bounds are exclusive and the period ranges do not overlap, so a set matches at most one row.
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
    out.error = 1;
    // The error stays 1 when every character could belong to a number; otherwise it is the place
    // of the first that could not, so a failing "12x4" gives 3.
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

std::vector<std::string> NormaliseDraconicFile(const TextFile& file) {
  std::size_t next = 0;
  auto next_line = [&]() -> std::optional<std::string> {
    while (next < file.lines.size()) {
      const std::string& line = file.lines[next++];
      if (line.size() >= 3) return line;
    }
    return std::nullopt;
  };
  std::vector<std::string> out;
  std::vector<std::string> written;
  while (true) {
    const std::optional<std::string> name_line = next_line();
    if (!name_line) break;
    std::vector<std::string> block = {TrimBlanks(name_line->substr(0, 20))};
    for (int k = 1; k <= 8; ++k) {
      const std::optional<std::string> line = next_line();
      if (!line) break;
      if (k <= 2) {
        block.push_back(TrimBlanks(line->substr(0, 20)));
        continue;
      }
      const FirstWord w = FirstWordNumber(*line);
      // The fourth value is the change of period. When the line holds more than 0.001, as with
      // 66.04, "0.0" is put in and the line becomes the fifth value, so the inclination is at
      // block[5] either way.
      if (k == 4 && w.error == 0 && w.number > 0.001) {
        block.push_back("0.0");  // no change of period: this line is the inclination
        ++k;
      }
      block.push_back(
          w.error == 0 ? w.word : "Error" + FormatInt(w.error, 5) + "  " + *line + "  " + w.word);
    }
    // The file ended inside a set; the partial block is dropped.
    if (block.size() < 9) break;
    // An "Error" line does not convert here, so such a set keeps its own name.
    const std::optional<double> period = Number(block[3]);
    const std::optional<double> inclination = Number(block[5]);
    if (period && inclination) {
      for (const KnownSatellite& k : kKnown) {
        if (*period > k.period_low && *period<k.period_high&& * inclination> k.inclination_low &&
            *inclination < k.inclination_high) {
          block[0] = k.prefix + block[1];
        }
      }
    }
    // The comparison comes after the renaming, so it works on the final names; the first set of a
    // name is kept and later ones are dropped.
    bool seen = false;
    for (const std::string& name : written) seen = seen || name == block[0];
    if (seen) continue;
    written.push_back(block[0]);
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

char ImportDraconicCatalogue(Ui& ui) {
  const std::vector<std::string> files = ScanCatalogueFiles(CatalogueKind::kDraconic);
  if (files.empty()) return 'N';
  ui.ClearBox(1, 3, 80, 25, colour::kBackground);
  const std::optional<std::string> chosen = ChooseListedFile(ui, files, PlainPreview, true);
  // Returning here leaves an earlier KDrOne.tmp as it was.
  if (!chosen) return kEsc;
  TextWriter out;
  for (const std::string& line : NormaliseDraconicFile(ReadTextFile(*chosen))) out.Line(line);
  out.Commit("KDrOne.tmp");
  return 'Y';
}

}  // namespace zelmor::driver
