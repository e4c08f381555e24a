/*
 * Runs programs in a scratch working directory and holds the files they leave, by size and digest,
 * against a stored manifest. The constructor moves the process into that directory; Run executes a
 * program and hands its console output to Record, which compares the directory with the step
 * before and gathers entries for what is new, changed or gone. Finish, which must come before
 * destruction, checks the entries against the manifest or writes it anew. The bytes kept along the
 * way end up as "good" or "failed", so a later mismatch can be shown line by line. The current
 * directory belongs to the whole process, so replays must follow one another.
 */
#include "replay.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace zelmor::golden {

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Written beside its place and renamed, so that a reader never sees half a file.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // The process id keeps two test processes writing the same file from sharing one part file.
  const fs::path part = path.string() + ".part" + std::to_string(::getpid());
  // The unnamed stream closes at the end of this statement, so the bytes are written out before
  // the rename.
  std::ofstream(part, std::ios::binary) << bytes;
  fs::rename(part, path);
}

// Single quotes stop the shell from expanding anything; a quote inside closes the string, adds an
// escaped quote and opens it again, so a'b becomes 'a'\''b'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Hex(std::uint64_t v) {
  // Sixteen digits and the closing null; 255 gives 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, v);
  return text;
}

bool Remaking() {
  const char* v = std::getenv("ZELMOR_GOLDEN_REMAKE");
  return v != nullptr && std::string(v) == "1";
}

fs::path ManifestPath(const std::string& name) {
  return fs::path(ZELMOR_SOURCE_DIR) / "tests" / "golden" / "manifests" / (name + ".txt");
}

// The lines of a text without their ends; a last line without an end counts.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Dropping the carriage return makes CRLF and LF texts give equal lines, a case
    // FirstDifferingLine has to report separately.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string Shown(std::string line) {
  for (char& c : line) {
    // Without the cast, bytes above 127 would be negative where char is signed, and would turn
    // into dots too.
    if (static_cast<unsigned char>(c) < 32) c = '.';
  }
  return line.size() > 160 ? line.substr(0, 160) + "..." : line;
}

std::vector<Entry> ParseManifest(const std::string& text) {
  std::vector<Entry> entries;
  for (const std::string& line : Lines(text)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    Entry e;
    std::string size, digest;
    in >> e.step >> e.file >> size >> digest;
    // Fields are split at white space, so step and file names must hold none; a short line leaves
    // the digest empty and is refused.
    if (digest.empty()) throw std::runtime_error("manifest line without four fields: " + line);
    e.removed = digest == "removed";
    // A removed file has "-" in place of its size, which stoull would reject with an exception.
    if (!e.removed) {
      e.size = std::stoull(size);
      e.digest = std::stoull(digest, nullptr, 16);
    }
    entries.push_back(e);
  }
  return entries;
}

std::string FirstDifferingLine(const std::string& was, const std::string& now) {
  if (was == now) return {};
  // The record files hold doubles: their lines mean nothing.
  if (was.find('\0') != std::string::npos || now.find('\0') != std::string::npos) {
    std::size_t i = 0;
    while (i < was.size() && i < now.size() && was[i] == now[i]) ++i;
    return "first difference at byte " + std::to_string(i) + " of a binary file\n";
  }
  const std::vector<std::string> a = Lines(was), b = Lines(now);
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  std::string out = "first difference in line " + std::to_string(i + 1) + ":\n";
  out += "      was: " + (i < a.size() ? Shown(a[i]) : std::string("(end of file)")) + "\n";
  out += "      now: " + (i < b.size() ? Shown(b[i]) : std::string("(end of file)")) + "\n";
  // Reached with equal lines when only the ends differ, as "a\r\n" against "a\n": both give the
  // line "a".
  if (i == a.size() && i == b.size()) out = "the lines agree; the line ends or bytes differ\n";
  return out;
}

struct Difference {
  std::string step, file, text;
  // Set when both sides have the entry but disagree, the case in which Finish looks for two
  // versions to compare.
  bool changed = false;
};

std::vector<Difference> Differences(const std::vector<Entry>& expected,
                                    const std::vector<Entry>& actual) {
  // Matched entries are erased from here, so what remains at the end was expected but did not
  // occur.
  std::map<std::pair<std::string, std::string>, Entry> left;
  for (const Entry& e : expected) left[{e.step, e.file}] = e;
  std::vector<Difference> out;
  auto state = [](const Entry& e) {
    return e.removed ? std::string("removed")
                     : std::to_string(e.size) + " bytes, digest " + Hex(e.digest);
  };
  for (const Entry& e : actual) {
    const auto it = left.find({e.step, e.file});
    if (it == left.end()) {
      out.push_back({e.step, e.file, "not in the manifest, now " + state(e)});
      continue;
    }
    if (!(it->second == e)) {
      out.push_back(
          {e.step, e.file, "in the manifest " + state(it->second) + ", now " + state(e), true});
    }
    left.erase(it);
  }
  // Walks the manifest rather than the map, so that missing entries are reported in the order of
  // the steps.
  for (const Entry& e : expected) {
    if (left.count({e.step, e.file}))
      out.push_back({e.step, e.file, "in the manifest (" + state(e) + "), not in this run"});
  }
  return out;
}

}  // namespace

std::uint64_t Fnv1a64(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  // Taken as unsigned, since a sign-extended byte would flip the upper bits of the hash. The
  // multiplication wraps modulo 2^64, and empty input returns the starting value.
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

std::string Entry::Line() const {
  // The column widths are minimums: a longer name shifts the rest of its line, which ParseManifest
  // still reads because it splits at white space.
  char text[160];
  if (removed) {
    std::snprintf(text, sizeof text, "%-26s %-18s %9s %16s", step.c_str(), file.c_str(), "-",
                  "removed");
  } else {
    std::snprintf(text, sizeof text, "%-26s %-18s %9ju %s", step.c_str(), file.c_str(), size,
                  Hex(digest).c_str());
  }
  return text;
}

Replay::Replay(std::string case_name) : case_(std::move(case_name)) {
  const std::string pid = std::to_string(::getpid());
  base_ = fs::temp_directory_path() / ("zelmor-golden-" + case_ + "-" + pid);
  work_ = base_ / "work";
  aside_ = base_ / "aside";
  // An earlier process with the same id may have left files here, which would otherwise count as
  // inputs.
  fs::remove_all(base_);
  fs::create_directories(work_);
  fs::create_directories(aside_);
  kept_ = fs::path(ZELMOR_BINARY_DIR) / "golden" / case_ / ("run-" + pid);
  fs::remove_all(kept_);
  old_ = fs::current_path();
  // Programs started by Run inherit this directory, and relative names used by the tests resolve
  // in it.
  fs::current_path(work_);
}

Replay::~Replay() {
  fs::current_path(old_);
  // Added before HasFailure is asked, so a replay that a failed assertion cut short also keeps its
  // working directory.
  if (!finished_) ADD_FAILURE() << "the replay of " << case_ << " was not finished";
  std::error_code ignored;
  if (::testing::Test::HasFailure()) {
    std::printf("the working directory is kept: %s\n", work_.c_str());
  } else {
    fs::remove_all(base_, ignored);
  }
  // After Finish has renamed this folder there is nothing left to remove, which is no error; it
  // matters for runs that ended earlier.
  fs::remove_all(kept_, ignored);
}

void Replay::Keep(const std::string& step, const std::string& name, const std::string& bytes) {
  WriteBytes(kept_ / step / name, bytes);
}

void Replay::Record(const std::string& label, const std::map<std::string, std::string>& extra) {
  char number[16];
  std::snprintf(number, sizeof number, "%02d", ++steps_);
  const std::string step = std::string(number) + "-" + label;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(work_)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  // The directory iterator gives no fixed order; sorting makes the entries come out alike in each
  // run.
  std::sort(names.begin(), names.end());
  std::map<std::string, Seen> now;
  for (const std::string& name : names) {
    const std::string bytes = ReadBytes(work_ / name);
    const Seen s{bytes.size(), Fnv1a64(bytes)};
    now[name] = s;
    // The first step finds nothing seen before, so it records the whole directory as inputs.
    const auto before = seen_.find(name);
    if (before != seen_.end() && before->second.size == s.size && before->second.digest == s.digest)
      continue;
    entries_.push_back({step, name, s.size, s.digest});
    Keep(step, name, bytes);
  }
  for (const auto& [name, s] : seen_) {
    if (!now.count(name)) entries_.push_back({step, name, 0, 0, true});
  }
  seen_ = std::move(now);
  // Console texts and screens stay out of seen_: they are recorded even if equal to the last
  // step's, and their absence later is not a removal.
  for (const auto& [name, bytes] : extra) {
    entries_.push_back({step, name, bytes.size(), Fnv1a64(bytes)});
    Keep(step, name, bytes);
  }
}

void Replay::Run(const std::string& program) {
  // Kept outside the working directory, or Record would take the captured output for files of the
  // program.
  const fs::path out = aside_ / "stdout", err = aside_ / "stderr";
  const std::string command = Quote((fs::path(ZELMOR_BINARY_DIR) / "bin" / program).string()) +
                              " >" + Quote(out.string()) + " 2>" + Quote(err.string());
  const int status = std::system(command.c_str());
  // A command that did not exit normally counts as -1 and so fails the check below.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::map<std::string, std::string> console;
  for (const auto& [name, path] : {std::pair{"(stdout)", out}, std::pair{"(stderr)", err}}) {
    std::string bytes = ReadBytes(path);
    if (!bytes.empty()) console[name] = std::move(bytes);
  }
  // Record has yet to raise the step number, hence the + 1. A failed expectation does not stop the
  // test, so the step is still recorded.
  EXPECT_EQ(code, 0) << program << " in step " << steps_ + 1 << " of " << case_ << ":\n"
                     << ReadBytes(err);
  Record(program, console);
}

void Replay::Finish() {
  finished_ = true;
  const fs::path root = fs::path(ZELMOR_BINARY_DIR) / "golden" / case_;
  const fs::path manifest = ManifestPath(case_);
  auto keep_as = [&](const char* name) {
    fs::remove_all(root / name);
    // A run that kept no bytes has no folder yet, and the rename would fail without one.
    fs::create_directories(kept_);
    fs::rename(kept_, root / name);
  };
  // Checks the whole test so far, so an earlier failed expectation also blocks a new manifest.
  if (Remaking() && ::testing::Test::HasFailure()) {
    ADD_FAILURE() << "the manifest of " << case_ << " is not remade from a run that failed";
    keep_as("failed");
    return;
  }
  if (Remaking()) {
    std::string text =
        "# The golden replay \"" + case_ +
        "\": after each step of its chain, every file of the working\n"
        "# directory that is new, changed or gone since the step before (the inputs first; a file\n"
        "# that the replay writes for a program, such as its request, shows with that program),\n"
        "# and each program's console output: step, file, size in bytes, 64-bit FNV-1a digest.\n"
        "# Made with " ZELMOR_TOOLCHAIN
        ".\n"
        "# Remake after a deliberate change: scripts/golden --remake (the test binary reads\n"
        "# ZELMOR_GOLDEN_REMAKE=1), and say in the commit which change moved which file and why.\n";
    for (const Entry& e : entries_) text += e.Line() + "\n";
    WriteBytes(manifest, text);
    keep_as("good");
    std::printf("remade %s: %zu entries\n", manifest.c_str(), entries_.size());
    return;
  }
  if (!fs::exists(manifest)) {
    ADD_FAILURE() << "no manifest " << manifest << "; make it with scripts/golden --remake";
    return;
  }
  const std::vector<Entry> expected = ParseManifest(ReadBytes(manifest));
  const std::vector<Difference> differences = Differences(expected, entries_);
  if (differences.empty()) {
    keep_as("good");
    return;
  }
  std::ostringstream message;
  message << "the replay of " << case_ << " differs from " << manifest << " in "
          << differences.size() << " entries (this run has " << entries_.size() << ", the manifest "
          << expected.size() << "):\n";
  std::size_t shown = 0;
  for (const Difference& d : differences) {
    // With 43 differences, 40 are listed and the message closes with "and 3 more".
    if (++shown > 40) {
      message << "  and " << differences.size() - 40 << " more\n";
      break;
    }
    message << "  step " << d.step << ", " << d.file << ": " << d.text << "\n";
    const fs::path good = root / "good" / d.step / d.file;
    if (d.changed && fs::exists(good))
      message << "    " << FirstDifferingLine(ReadBytes(good), ReadBytes(kept_ / d.step / d.file));
  }
  // Must follow the loop, which still reads this run's files from their old place.
  keep_as("failed");
  message << "This run's files are in " << (root / "failed").string()
          << ", those of the last run that matched in " << (root / "good").string()
          << ".\nAfter a deliberate change: scripts/golden --remake, and say why in the commit.";
  ADD_FAILURE() << message.str();
}

}  // namespace zelmor::golden
