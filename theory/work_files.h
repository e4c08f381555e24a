#pragma once
// The files that pass from the first theory program to the second. The first removes any it finds
// before it starts and writes the accuracy limits last, so that the second takes up only the
// files of a run that has finished; the second removes them all when it is done.

#include <array>

namespace zelmor::theory::work_files {

inline constexpr const char* kShortTerms = "VrkDAT.Tmp";
inline constexpr const char* kLongTerms = "VrkSEQ.Tmp";
inline constexpr const char* kPressureShortTerms = "VrkPRD.TMP";
inline constexpr const char* kPressureLongTerms = "VrkPRS.TMP";
/// The accuracy limits: seven records of one double, eps0, eps(1..5), eps6.
inline constexpr const char* kAccuracyLimits = "vrkacc.tmp";

inline constexpr std::array<const char*, 5> kAll = {kShortTerms, kLongTerms, kPressureShortTerms,
                                                    kPressureLongTerms, kAccuracyLimits};

}  // namespace zelmor::theory::work_files

namespace zelmor::theory {

/// The accuracy limits of a theory, pure numbers: the amplitude limit of the short-periodic
/// terms, the five limits of the term selection (of |c1|..|c4| and |c2 + c3|), and the limit of
/// the long-periodic terms.
struct AccuracyLimits {
  double eps0 = 0;
  std::array<double, 5> term{};
  double eps6 = 0;
};

/// Writes the limits to vrkacc.tmp.
void WriteAccuracyLimits(const AccuracyLimits& limits);
/// Reads vrkacc.tmp; a missing, short or bad file throws `InputError`.
AccuracyLimits ReadAccuracyLimits();

}  // namespace zelmor::theory
