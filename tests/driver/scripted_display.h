#pragma once
// A display for the tests of the driver's screens: the cell buffer, a script of keys and clicks
// that the screens read, and the programs they asked to run.

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/kit/screen_kit.h"
#include "tests/support/scratch_directory.h"

namespace zelmor::driver::testing {

/// The outcome of a program that ran and exited with 0.
inline platform::ProgramOutcome Ok() {
  platform::ProgramOutcome ok;
  ok.kind = platform::ProgramOutcome::Kind::kExited;
  return ok;
}

class ScriptedDisplay : public Display {
 public:
  platform::CellScreen& Screen() override { return screen_; }
  void SetCursorShape(platform::CursorShape shape) override { cursor = shape; }
  void Refresh() override {}
  InputEvent ReadEvent() override {
    waited_on.clear();
    for (int row = 1; row <= platform::kScreenRows; ++row) waited_on += Row(row) + "\n";
    if (events.empty()) throw std::runtime_error("the screen waits for input the script lacks");
    InputEvent e = events.front();
    events.pop_front();
    return e;
  }
  std::optional<InputEvent> PollEvent() override {
    if (events.empty() || !keys_wait) return std::nullopt;
    return ReadEvent();
  }
  void DiscardInput() override {
    if (keys_wait) events.clear();
  }
  platform::ProgramOutcome RunProgram(std::string_view name) override {
    programs.emplace_back(name);
    if (run) return run(std::string(name));
    return Ok();
  }

  void Keys(std::initializer_list<Key> keys) {
    for (Key k : keys) events.push_back(k);
  }
  void Text(std::string_view text) {
    for (char c : text) events.push_back(Key::Plain(static_cast<std::uint8_t>(c)));
  }
  void Click(int column, int row) { events.push_back(CellClick{column, row}); }
  void RightClick(int column, int row) { events.push_back(CellClick{column, row, true}); }
  /// The characters of a screen row, without trailing blanks.
  std::string Row(int row) const {
    std::string text = screen_.RowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  /// Whether the cell at a column and row is drawn in the highlight colours.
  bool Highlighted(int column, int row) const { return screen_.At(column, row).attribute == 0x2E; }

  std::deque<InputEvent> events;
  std::vector<std::string> programs;
  std::function<platform::ProgramOutcome(const std::string&)> run;
  platform::CursorShape cursor = platform::CursorShape::kNormal;
  /// The screen as it was when the last key or click was read.
  std::string waited_on;
  /// False: the scripted events come only after the screen waits (none is typed ahead).
  bool keys_wait = true;

 private:
  platform::CellScreen screen_;
};

inline Key Extended(std::uint8_t scan) {
  return Key::Extended(scan);
}
inline Key Plain(char c) {
  return Key::Plain(static_cast<std::uint8_t>(c));
}

/// A display whose keys the operator gives only when a screen waits for one, not while a program
/// runs (the key poll after each program drops keys typed meanwhile); it keeps every screen that
/// waited.
class WaitingDisplay : public ScriptedDisplay {
 public:
  InputEvent ReadEvent() override {
    if (events.empty() && !answers.empty()) {
      events.push_back(answers.front());
      answers.pop_front();
    }
    InputEvent event = ScriptedDisplay::ReadEvent();
    screens += waited_on;
    return event;
  }
  void Answer(char c) { answers.push_back(Plain(c)); }

  std::deque<InputEvent> answers;
  std::string screens;  ///< every screen that waited for a key, one after the other
};

/// A text that differs between runs, so that runs side by side do not share directories.
inline std::string UniqueSuffix() {
  return std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

/// A fresh empty working directory for one test, entered for its lifetime.
class WorkingDirectory : public zelmor::testing::ScratchDirectory {
 public:
  explicit WorkingDirectory(const std::string& name)
      : ScratchDirectory("zelmor-driver-" + name + "-") {}
};

}  // namespace zelmor::driver::testing
