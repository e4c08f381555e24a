/*
 * Reduces a list of terms to the distinct ones large enough to matter. SelectTerms sorts pointers
 * to the input into groups, and MergeGroup brings each term to its canonical sign and adds up
 * those with equal multipliers and kind. Limits are applied only to the merged sums, so small
 * contributions can add up to a kept term and large ones can cancel. SortTermsByAmplitude is a
 * separate step that the caller applies to a finished list.
 */
#include "theory/term_selection.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "common/fields.h"

namespace zelmor::theory {
namespace {

struct TermKey {
  std::array<int, 9> multipliers;
  char kind;
  bool operator==(const TermKey&) const = default;
};

// Only the low 16 bits of a multiplier enter the hash. Terms that collide are still kept apart,
// because equality compares the full values.
struct TermKeyHash {
  std::size_t operator()(const TermKey& k) const {
    std::uint64_t h = 1469598103934665603ull;
    for (int m : k.multipliers) h = (h ^ static_cast<std::uint16_t>(m)) * 1099511628211ull;
    return static_cast<std::size_t>((h ^ static_cast<unsigned char>(k.kind)) * 1099511628211ull);
  }
};

std::string GroupLabel(bool at_least, int g) {
  return std::string(at_least ? "    for  M >=" : "    for  M  =") + FormatInt(g, 3);
}

std::vector<TermRecord> MergeGroup(const std::vector<const TermRecord*>& group) {
  std::vector<TermRecord> rows;
  std::unordered_map<TermKey, std::size_t, TermKeyHash> index;
  rows.reserve(group.size());
  index.reserve(group.size());
  for (const TermRecord* record : group) {
    TermRecord term = CanonicalTerm(*record);
    // The candidate index is the row about to be appended, so rows stay in order of first
    // appearance.
    auto [it, fresh] = index.try_emplace(TermKey{term.multipliers, term.kind}, rows.size());
    if (fresh) {
      rows.push_back(term);
    } else {
      for (int c = 0; c < 4; ++c) rows[it->second].coefficients[c] += term.coefficients[c];
    }
  }
  return rows;
}

bool Kept(const TermRecord& t, const TermLimits& limits) {
  for (int j = 0; j < 4; ++j) {
    if (std::fabs(t.coefficients[j]) > limits[j]) return true;
  }
  // Catches coefficients that pass only together: with limits 1e-10, 1e-10 and 1e-13, c2 = c3 =
  // 4e-11 fail singly, but their sum of 8e-11 is kept.
  return std::fabs(t.coefficients[1] + t.coefficients[2]) > limits[4];
}

}  // namespace

TermRecord CanonicalTerm(TermRecord term) {
  // Reversing the whole angle leaves a cosine unchanged and negates a sine: multipliers (-1, 2)
  // with coefficient 3 become (1, -2) with -3 unless the kind is 'C'. A term with all multipliers
  // zero is returned as it is.
  for (std::size_t i = 0; i < term.multipliers.size(); ++i) {
    if (term.multipliers[i] == 0) continue;
    if (term.multipliers[i] < 0) {
      for (std::size_t j = i; j < term.multipliers.size(); ++j)
        term.multipliers[j] = -term.multipliers[j];
      if (term.kind != 'C') {
        for (double& c : term.coefficients) c = -c;
      }
    }
    break;
  }
  return term;
}

std::vector<TermRecord> SelectTerms(const std::vector<TermRecord>& input, Grouping grouping,
                                    const TermLimits& limits, TextWriter& print) {
  // Groups in the order they are written: by |k3| = 0, 1, 2 with their four |k5| sub-groups,
  // then 3, 4 and >= 5.
  std::vector<std::pair<int, std::vector<const TermRecord*>>> groups;
  if (grouping == Grouping::kAll) {
    groups.emplace_back(0, std::vector<const TermRecord*>());
    for (const TermRecord& t : input) groups[0].second.push_back(&t);
  } else {
    int max_node = 0;
    for (const TermRecord& t : input) max_node = std::max(max_node, std::abs(t.multipliers[2]));
    const int last = std::min(max_node, 5);
    std::vector<int> slot_of_group(6, -1);
    for (int g = 0; g <= last; ++g) {
      slot_of_group[g] = static_cast<int>(groups.size());
      for (int sub = 0; sub < (g <= 2 ? 4 : 1); ++sub)
        groups.emplace_back(g, std::vector<const TermRecord*>());
    }
    // Absolute values are used because the terms are not yet canonical; both signs of one term
    // must reach the same group to be merged. The groups 0 to 5 start at slots 0, 4, 8, 12, 13 and
    // 14, so k3 = -1, k5 = 5 goes to slot 4 + 3 = 7.
    for (const TermRecord& t : input) {
      const int g = std::min(std::abs(t.multipliers[2]), 5);
      const int sub = g <= 2 ? std::min(std::abs(t.multipliers[4]), 3) : 0;
      groups[static_cast<std::size_t>(slot_of_group[g] + sub)].second.push_back(&t);
    }
  }
  std::vector<TermRecord> out;
  for (const auto& [g, members] : groups) {
    const bool at_least = grouping == Grouping::kAll || g == 5;
    print.Line(GroupLabel(at_least, g) + "  are read   " +
               FormatInt(static_cast<long>(members.size()), 8) + "  Terms");
    if (members.empty()) continue;
    long written = 0;
    for (const TermRecord& row : MergeGroup(members)) {
      if (!Kept(row, limits)) continue;
      out.push_back(row);
      ++written;
    }
    print.Line(GroupLabel(at_least, g) + "  are ordered" + FormatInt(written, 8) + "  Terms");
  }
  return out;
}

std::vector<TermRecord> SortTermsByAmplitude(std::vector<TermRecord> terms) {
  const std::size_t n = terms.size();
  std::vector<double> key(n);
  std::vector<std::size_t> index(n);
  for (std::size_t i = 0; i < n; ++i) {
    key[i] = std::fabs(terms[i].coefficients[0]);
    index[i] = i;
  }
  if (n > 1) {
    std::size_t h = 1;
    // Up to 17 terms the gap stays 1, and the strict comparison then keeps equal amplitudes in
    // order. For 100 terms n / 9 is 11, so the gaps run 13, 4, 1; the next division gives 0 and
    // ends the loop.
    if (n / 9 > 1) {
      while (h < n / 9) h = 3 * h + 1;
    }
    for (; h >= 1; h /= 3) {
      for (std::size_t i = h; i < n; ++i) {
        for (std::size_t j = i; j >= h && key[j] > key[j - h]; j -= h) {
          std::swap(key[j], key[j - h]);
          std::swap(index[j], index[j - h]);
        }
      }
    }
  }
  std::vector<TermRecord> sorted;
  sorted.reserve(n);
  for (std::size_t i : index) sorted.push_back(terms[i]);
  return sorted;
}

}  // namespace zelmor::theory
