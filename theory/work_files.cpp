/*
 * Passes the accuracy limits between programs by position alone: no record carries a label, so the
 * writer's order and the reader's unpacking must change together.
 */
#include "theory/work_files.h"

#include <string>
#include <vector>

#include "common/errors.h"
#include "common/record_file.h"

namespace zelmor::theory {

void WriteAccuracyLimits(const AccuracyLimits& limits) {
  std::vector<std::string> records;
  for (double v : {limits.eps0, limits.term[0], limits.term[1], limits.term[2], limits.term[3],
                   limits.term[4], limits.eps6}) {
    records.push_back(RecordBuilder().Real64(v).bytes());
  }
  WriteSequentialFile(work_files::kAccuracyLimits, records);
}

AccuracyLimits ReadAccuracyLimits() {
  const std::vector<std::string> records = ReadSequentialFile(work_files::kAccuracyLimits);
  // Guards the indexing below, which would run past the end with fewer; records after the seventh
  // are ignored.
  if (records.size() < 7) throw InputError(work_files::kAccuracyLimits, "seven limits expected");
  std::array<double, 7> v{};
  try {
    for (std::size_t i = 0; i < 7; ++i) v[i] = RecordParser(records[i]).Real64();
  } catch (const FieldError& e) {
    // Rethrown to name the file that held the bad field.
    throw InputError(work_files::kAccuracyLimits, e.what());
  }
  return {v[0], {v[1], v[2], v[3], v[4], v[5]}, v[6]};
}

}  // namespace zelmor::theory
