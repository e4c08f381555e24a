/*
 * Turns perturbation terms into records of a sequential file and back; encoder and decoder must
 * keep the same order of multipliers, coefficients and kind.
 */
#include "common/term_file.h"

#include "common/errors.h"
#include "common/record_file.h"

namespace zelmor {

// Nine int16, four reals and one byte make 18 + 32 + 1 = 51 bytes, which fit in one block of the
// file.
std::string EncodeTermRecord(const TermRecord& term) {
  RecordBuilder record;
  for (int k : term.multipliers) record.Int16(k);
  for (double c : term.coefficients) record.Real64(c);
  record.Bytes(std::string(1, term.kind), 1);
  return record.bytes();
}

TermRecord DecodeTermRecord(std::string_view record) {
  RecordParser in(record);
  TermRecord term;
  for (int& k : term.multipliers) k = in.Int16();
  for (double& c : term.coefficients) c = in.Real64();
  term.kind = in.Bytes(1)[0];
  return term;
}

std::vector<TermRecord> ReadTermFile(std::string_view name) {
  return DecodeRecords(name, ReadSequentialFile(name), DecodeTermRecord);
}

void WriteTermFile(std::string_view name, const std::vector<TermRecord>& terms) {
  WriteSequentialFile(name, EncodeRecords(terms, EncodeTermRecord));
}

}  // namespace zelmor
