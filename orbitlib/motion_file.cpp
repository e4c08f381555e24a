/*
 * Integrates a mean motion in one-day steps, fits a cubic through each run of four states, and
 * stores or reloads the resulting chain as records. The last state of one piece is also the first
 * of the next, so neighbouring pieces share their seam value. Evaluation looks up the piece by
 * time and sums its cubic, so a reloaded chain needs no integrator.
 */
#include "orbitlib/motion_file.h"

#include <cmath>
#include <stdexcept>

#include "common/errors.h"
#include "common/record_file.h"
#include "orbitlib/least_squares_inverse.h"

namespace zelmor::orbitlib {

CubicWeights CubicWeightsFor(double spacing) {
  Matrix nodes(4, 4);
  for (int i = 0; i < 4; ++i) {
    const double t = i * spacing;
    for (int p = 0; p < 4; ++p) nodes(i, p) = std::pow(t, p);
  }
  // The tolerance acts on squared residuals. That of the t^3 column is 1.8 h^6, hence 1.8 for
  // one-day spacing, but below about 0.02 days it falls under 1e-10 and the cubic column would
  // count as dependent.
  const ColumnSelection s = SelectIndependentColumns(nodes, 1e-10);
  CubicWeights w{};
  for (int p = 0; p < 4; ++p) {
    for (int i = 0; i < 4; ++i) w[p][i] = s.inverse(p, i);
  }
  return w;
}

// The angles must run on through the four nodes without a wrap at 2 pi, since a jump would be
// fitted as motion.
MotionPiece FitPiece(const CubicWeights& w, const std::array<MeanState, 4>& nodes) {
  MotionPiece piece;
  piece.start = nodes[0].time;
  piece.end = nodes[3].time;
  for (int p = 0; p < 4; ++p) {
    for (int q = 0; q < 3; ++q) {
      double a = 0.0, y = 0.0;
      for (int i = 0; i < 4; ++i) {
        a += w[p][i] * nodes[i].angles[q];
        y += w[p][i] * nodes[i].momenta[q];
      }
      piece.angles[3 * p + q] = a;
      piece.momenta[3 * p + q] = y;
    }
  }
  return piece;
}

MeanState MotionPiece::At(TheoryTime t) const {
  // No range check here: a time outside the piece extrapolates the cubic.
  const double d = t.mjd - start.mjd;
  MeanState s{t, {}, {}};
  for (int q = 0; q < 3; ++q) {
    s.angles[q] = angles[q] + d * (angles[3 + q] + d * (angles[6 + q] + d * angles[9 + q]));
    s.momenta[q] = momenta[q] + d * (momenta[3 + q] + d * (momenta[6 + q] + d * momenta[9 + q]));
  }
  return s;
}

const MotionPiece* MotionChain::Find(TheoryTime t) const {
  if (pieces_.empty() || t.mjd < pieces_.front().start.mjd || t.mjd > pieces_.back().end.mjd) {
    return nullptr;
  }
  std::size_t lo = 0, hi = pieces_.size() - 1;
  while (lo < hi) {
    // Rounding up is needed: with lo = 0 and hi = 1 a middle of 0 could leave lo unchanged for
    // ever. For pieces starting at days 0, 3 and 6, t = 3 ends at the second.
    const std::size_t mid = (lo + hi + 1) / 2;
    if (pieces_[mid].start.mjd <= t.mjd) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return &pieces_[lo];
}

MeanState MotionChain::At(TheoryTime t) const {
  const MotionPiece* piece = Find(t);
  if (piece == nullptr) throw std::out_of_range("time outside the integrated motion");
  return piece->At(t);
}

MotionChain IntegrateMotion(const MeanMotion& motion, const MeanState& start, TheoryTime span_start,
                            TheoryTime span_end) {
  if (std::fabs(span_start.mjd - start.time.mjd) > 10000.0) {
    throw Stop("too long Interval for Prognos");
  }
  // The angles are reduced once, before the first node; a reduction inside the loop could put a 2
  // pi jump into a fit.
  MeanState s = Reduced(motion.IntegrateTo(start, span_start.mjd));
  const CubicWeights w = CubicWeightsFor(1.0);
  std::vector<MotionPiece> pieces;
  // At least one piece is made, and pieces are whole: a 10-day span gives four, reaching day 12.
  do {
    std::array<MeanState, 4> nodes;
    nodes[0] = s;
    for (int i = 1; i < 4; ++i) {
      s = motion.Step(s, kSecondsPerDay);
      nodes[i] = s;
    }
    pieces.push_back(FitPiece(w, nodes));
  } while (span_end.mjd > s.time.mjd);
  return MotionChain(std::move(pieces));
}

void WriteMotionFile(const MotionChain& chain, std::string_view name) {
  std::vector<std::string> records;
  for (const MotionPiece& piece : chain.pieces()) {
    records.push_back(RecordBuilder().Real64(piece.start.mjd).Real64(piece.end.mjd).bytes());
    RecordBuilder angles, momenta;
    for (int i = 0; i < 12; ++i) {
      angles.Real64(piece.angles[i]);
      momenta.Real64(piece.momenta[i]);
    }
    records.push_back(angles.bytes());
    records.push_back(momenta.bytes());
  }
  WriteSequentialFile(name, records);
}

MotionChain ReadMotionFile(std::string_view name) {
  const std::vector<std::string> records = ReadSequentialFile(name);
  if (records.size() % 3 != 0) {
    throw InputError(std::string(name), "the last piece is incomplete");
  }
  std::vector<MotionPiece> pieces;
  for (std::size_t i = 0; i < records.size(); i += 3) {
    try {
      MotionPiece piece;
      RecordParser times(records[i]);
      piece.start.mjd = times.Real64();
      piece.end.mjd = times.Real64();
      RecordParser angles(records[i + 1]), momenta(records[i + 2]);
      for (int k = 0; k < 12; ++k) {
        piece.angles[k] = angles.Real64();
        piece.momenta[k] = momenta.Real64();
      }
      pieces.push_back(piece);
    } catch (const FieldError& e) {
      // Names the first record of the piece, counted from 1, whichever of the three was short: 4
      // for the second piece.
      throw InputError(std::string(name), static_cast<int>(i + 1),
                       std::string("record too short: ") + e.what());
    }
  }
  return MotionChain(std::move(pieces));
}

}  // namespace zelmor::orbitlib
