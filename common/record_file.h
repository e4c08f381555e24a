#pragma once
// Binary hand-over files. A sequential record file is the byte 0x4B, then each record as blocks
// (a marker m, m data bytes, m again; m = 0x81 means 128 bytes and the record goes on), then the
// end mark 0x82. Values are little-endian; reals are IEEE doubles or singles.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"

namespace zelmor {

/// Builds one record from values, in the order of the file's layout.
class RecordBuilder {
 public:
  RecordBuilder& Int16(int value);
  RecordBuilder& Int32(long value);
  RecordBuilder& Real64(double value);  ///< throws `FieldError` for a value that is not finite
  RecordBuilder& Real32(double value);
  RecordBuilder& Bytes(std::string_view bytes, std::size_t width);  ///< padded with blanks
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

/// Takes values from the start of a record; reading past its end, or a real that is not finite,
/// throws `FieldError`.
class RecordParser {
 public:
  explicit RecordParser(std::string_view record) : record_(record) {}
  int Int16();
  long Int32();
  double Real64();
  double Real32();
  std::string Bytes(std::size_t width);
  std::size_t Remaining() const { return record_.size() - at_; }

 private:
  std::string_view Take(std::size_t width);
  std::string_view record_;
  std::size_t at_ = 0;
};

/// The bytes of a sequential record file holding `records`.
std::string EncodeSequentialFile(const std::vector<std::string>& records);
/// The records of a sequential record file; bad framing throws `InputError` naming `file`.
std::vector<std::string> DecodeSequentialFile(std::string_view bytes, const std::string& file);

/// Reads a whole sequential record file; a missing file throws `InputError`.
std::vector<std::string> ReadSequentialFile(std::string_view name);
/// Replaces a sequential record file atomically.
void WriteSequentialFile(std::string_view name, const std::vector<std::string>& records);

/// The records of a fixed-record file of `length` bytes each; a partial last record throws.
std::vector<std::string> ReadFixedRecords(std::string_view name, std::size_t length);
void WriteFixedRecords(std::string_view name, const std::vector<std::string>& records);

/// The values of the records of the file `name`, each made by `decode`. A record that it refuses
/// with a `FieldError` throws `InputError` naming the file and the record's number, from 1.
template <typename Decode>
auto DecodeRecords(std::string_view name, const std::vector<std::string>& records, Decode decode)
    -> std::vector<decltype(decode(std::string_view()))> {
  std::vector<decltype(decode(std::string_view()))> values;
  values.reserve(records.size());
  for (const std::string& record : records) {
    try {
      values.push_back(decode(record));
    } catch (const FieldError& e) {
      throw InputError(std::string(name),
                       "record " + std::to_string(values.size() + 1) + ": " + e.what());
    }
  }
  return values;
}

/// The records of `values`, each made by `encode`.
template <typename Value, typename Encode>
std::vector<std::string> EncodeRecords(const std::vector<Value>& values, Encode encode) {
  std::vector<std::string> records;
  records.reserve(values.size());
  for (const Value& value : values) records.push_back(encode(value));
  return records;
}

}  // namespace zelmor
