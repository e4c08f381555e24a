#include "common/term_file.h"

#include "common/errors.h"
#include "common/record_file.h"

namespace zelmor {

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
  std::vector<TermRecord> terms;
  int number = 0;
  for (const std::string& record : ReadSequentialFile(name)) {
    ++number;
    try {
      terms.push_back(DecodeTermRecord(record));
    } catch (const FieldError& e) {
      throw InputError(std::string(name), "record " + std::to_string(number) + ": " + e.what());
    }
  }
  return terms;
}

void WriteTermFile(std::string_view name, const std::vector<TermRecord>& terms) {
  std::vector<std::string> records;
  records.reserve(terms.size());
  for (const TermRecord& t : terms) records.push_back(EncodeTermRecord(t));
  WriteSequentialFile(name, records);
}

}  // namespace zelmor
