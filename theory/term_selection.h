#pragma once
// The selection of the theory's terms: equal terms are merged, terms below the limits dropped,
// the short-periodic terms grouped by the node multiplier and the long-periodic ones ordered by
// decreasing amplitude.

#include <array>
#include <vector>

#include "common/term_file.h"
#include "common/text_file.h"

namespace zelmor::theory {

/// Limits of |c1|..|c4| and of |c2 + c3|; a term is kept when any one is exceeded.
using TermLimits = std::array<double, 5>;

enum class Grouping {
  kAll,     ///< all terms form one group
  kByNode,  ///< groups by |k3| = 0..4 and >= 5, the first three split by |k5| = 0, 1, 2, >= 3
};

/// Brings a term to its canonical sign: the first non-zero multiplier positive (a sine term
/// changes the sign of its coefficients with it).
TermRecord CanonicalTerm(TermRecord term);

/// Merges and selects `input` group by group; each group's terms keep the order of their first
/// appearance. Every distinct term is merged, however many there are. Writes the counts of each
/// group to `print`.
std::vector<TermRecord> SelectTerms(const std::vector<TermRecord>& input, Grouping grouping,
                                    const TermLimits& limits, TextWriter& print);

/// The terms in order of decreasing |c1| (a Shell sort with the gaps 1, 4, 13, ...; equal
/// amplitudes may change places when there are more than 17 terms).
std::vector<TermRecord> SortTermsByAmplitude(std::vector<TermRecord> terms);

}  // namespace zelmor::theory
