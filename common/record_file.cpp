/*
 * Packs values into record bytes and takes them out again, and frames records into files of two
 * forms: sequential ones with block markers, and fixed-record ones that are plain concatenations.
 * Builder and parser know no layout, so a decoder must ask for the same types in the same order as
 * the encoder gave them. Trouble in a field raises `FieldError`, trouble in a file `InputError`.
 * Files are read whole and written by one `ReplaceFile` call with the finished bytes.
 */
#include "common/record_file.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "common/errors.h"
#include "common/files.h"

namespace zelmor {
namespace {

constexpr unsigned char kFileMark = 0x4B;
constexpr unsigned char kContinued = 0x81;
constexpr unsigned char kEndMark = 0x82;

template <typename T>
void AppendLittleEndian(std::string& out, T value) {
  // The value's bytes are copied as they lie in memory, which gives the file's order only on a
  // little-endian host: 108 as int16 becomes 6C 00. `FromLittleEndian` rests on the same
  // condition.
  static_assert(std::endian::native == std::endian::little);
  char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  out.append(raw, sizeof(T));
}

template <typename T>
T FromLittleEndian(std::string_view raw) {
  T value;
  std::memcpy(&value, raw.data(), sizeof(T));
  return value;
}

// No file holds a value that is not finite: one that reads so is damaged.
double Finite(double value) {
  if (!std::isfinite(value)) throw FieldError("value is not a finite number");
  return value;
}

}  // namespace

RecordBuilder& RecordBuilder::Int16(int value) {
  // The cast does not test the range: callers keep to -32768 to 32767, since 40000 would be stored
  // as -25536.
  AppendLittleEndian(bytes_, static_cast<std::int16_t>(value));
  return *this;
}

RecordBuilder& RecordBuilder::Int32(long value) {
  AppendLittleEndian(bytes_, static_cast<std::int32_t>(value));
  return *this;
}

RecordBuilder& RecordBuilder::Real64(double value) {
  if (!std::isfinite(value)) throw FieldError("value is not a finite number");
  AppendLittleEndian(bytes_, value);
  return *this;
}

RecordBuilder& RecordBuilder::Real32(double value) {
  if (!std::isfinite(value)) throw FieldError("value is not a finite number");
  AppendLittleEndian(bytes_, static_cast<float>(value));
  return *this;
}

RecordBuilder& RecordBuilder::Bytes(std::string_view bytes, std::size_t width) {
  std::string field(bytes.substr(0, width));
  field.resize(width, ' ');
  bytes_ += field;
  return *this;
}

std::string_view RecordParser::Take(std::size_t width) {
  // `at_` never passes the end of the record, so the subtraction cannot wrap. A refused read
  // leaves the position where it was.
  if (record_.size() - at_ < width) throw FieldError("record is too short");
  std::string_view raw = record_.substr(at_, width);
  at_ += width;
  return raw;
}

int RecordParser::Int16() {
  return FromLittleEndian<std::int16_t>(Take(2));
}
long RecordParser::Int32() {
  return FromLittleEndian<std::int32_t>(Take(4));
}
double RecordParser::Real64() {
  return Finite(FromLittleEndian<double>(Take(8)));
}
double RecordParser::Real32() {
  return Finite(FromLittleEndian<float>(Take(4)));
}
std::string RecordParser::Bytes(std::size_t width) {
  return std::string(Take(width));
}

std::string EncodeSequentialFile(const std::vector<std::string>& records) {
  std::string out(1, static_cast<char>(kFileMark));
  for (const std::string& record : records) {
    std::size_t at = 0;
    // A record of 300 bytes becomes blocks of 128, 128 and 44. One of exactly 128 bytes is a
    // single last block with marker 0x80, hence `>` and not `>=`; an empty one is just two zero
    // markers.
    while (record.size() - at > 128) {
      out.push_back(static_cast<char>(kContinued));
      out.append(record, at, 128);
      out.push_back(static_cast<char>(kContinued));
      at += 128;
    }
    auto marker = static_cast<char>(record.size() - at);
    out.push_back(marker);
    out.append(record, at, std::string::npos);
    out.push_back(marker);
  }
  out.push_back(static_cast<char>(kEndMark));
  return out;
}

std::vector<std::string> DecodeSequentialFile(std::string_view bytes, const std::string& file) {
  if (bytes.empty() || static_cast<unsigned char>(bytes[0]) != kFileMark) {
    throw InputError(file, "is not a record file");
  }
  std::vector<std::string> records;
  std::size_t at = 1;
  std::string record;
  while (true) {
    if (at >= bytes.size()) throw InputError(file, "ends without its end mark");
    auto marker = static_cast<unsigned char>(bytes[at]);
    // The end mark counts only between records. After a continued block `record` is not empty, so
    // the mark falls through to the next test and is refused as a bad marker.
    if (marker == kEndMark && record.empty()) break;
    if (marker > kContinued) throw InputError(file, "has a bad record marker");
    std::size_t length = marker == kContinued ? 128 : marker;
    if (at + 1 + length >= bytes.size() ||
        static_cast<unsigned char>(bytes[at + 1 + length]) != marker) {
      throw InputError(file, "has a damaged record " + std::to_string(records.size() + 1));
    }
    record.append(bytes.substr(at + 1, length));
    at += length + 2;
    if (marker != kContinued) {
      records.push_back(std::move(record));
      // A moved-from string has no specified content, and both the end-mark test and the next
      // append need it empty.
      record.clear();
    }
  }
  return records;
}

std::vector<std::string> ReadSequentialFile(std::string_view name) {
  auto bytes = ReadFileBytes(name);
  if (!bytes) throw InputError(std::string(name), "file is missing or cannot be read");
  return DecodeSequentialFile(*bytes, std::string(name));
}

void WriteSequentialFile(std::string_view name, const std::vector<std::string>& records) {
  ReplaceFile(name, EncodeSequentialFile(records));
}

std::vector<std::string> ReadFixedRecords(std::string_view name, std::size_t length) {
  auto bytes = ReadFileBytes(name);
  if (!bytes) throw InputError(std::string(name), "file is missing or cannot be read");
  // An empty file passes and gives no records. `length` must not be 0.
  if (bytes->size() % length != 0) {
    throw InputError(std::string(name),
                     "is not a whole number of " + std::to_string(length) + "-byte records");
  }
  std::vector<std::string> records;
  for (std::size_t at = 0; at < bytes->size(); at += length)
    records.push_back(bytes->substr(at, length));
  return records;
}

void WriteFixedRecords(std::string_view name, const std::vector<std::string>& records) {
  std::string bytes;
  // Nothing separates the records and their lengths are not compared, so the encoder has to give
  // each the length that the reader will cut by.
  for (const std::string& r : records) bytes += r;
  ReplaceFile(name, bytes);
}

}  // namespace zelmor
