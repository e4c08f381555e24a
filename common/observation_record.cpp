/*
 * Converts observation records between their struct and a 108-byte image, and reads or writes
 * whole files of them through the fixed-record functions. Encoding and decoding go through the
 * fields in the same order, so a change to one needs the same change in the other and in the
 * length constant.
 */
#include "common/observation_record.h"

#include "common/errors.h"
#include "common/record_file.h"

namespace zelmor {

// The argument `kind` decides the time scale, not `record.kind`; the two are not compared.
TheoryTime RecordTheoryTime(const ObservationRecord& record, int kind,
                            const TimeOffsetTable& offsets) {
  return kind == 0 ? TheoryTime{record.time} : offsets.ToTheory(UniversalTime{record.time});
}

std::string EncodeObservationRecord(const ObservationRecord& r) {
  RecordBuilder b;
  b.Real64(r.time);
  for (double v : r.measurement) b.Real64(v);
  for (double v : r.station) b.Real64(v);
  for (double v : r.momentum_differences) b.Real64(v);
  for (double v : r.angle_differences) b.Real64(v);
  b.Int16(r.station_number).Int16(r.kind);
  return b.bytes();
}

ObservationRecord DecodeObservationRecord(std::string_view bytes) {
  // Thirteen reals of 8 bytes and two int16 make 13 * 8 + 2 * 2 = 108. The test comes before any
  // parsing so that the error can give the record's actual size.
  if (bytes.size() < kObservationRecordLength) {
    throw FieldError("an observation record holds 108 bytes, this one " +
                     std::to_string(bytes.size()));
  }
  RecordParser p(bytes);
  ObservationRecord r;
  r.time = p.Real64();
  for (double& v : r.measurement) v = p.Real64();
  for (double& v : r.station) v = p.Real64();
  for (double& v : r.momentum_differences) v = p.Real64();
  for (double& v : r.angle_differences) v = p.Real64();
  r.station_number = p.Int16();
  r.kind = p.Int16();
  return r;
}

std::vector<ObservationRecord> ReadObservationFile(std::string_view name) {
  return DecodeRecords(name, ReadFixedRecords(name, kObservationRecordLength),
                       DecodeObservationRecord);
}

void WriteObservationFile(std::string_view name, const std::vector<ObservationRecord>& records) {
  WriteFixedRecords(name, EncodeRecords(records, EncodeObservationRecord));
}

std::string ObservationFileName(const SatelliteNumber& satellite) {
  if (satellite.kind == static_cast<int>(ObservationKind::kInitialVectors)) return "irvsdata.tmp";
  return SatelliteFileName("SObs", satellite.code, ".Sap");
}

}  // namespace zelmor
