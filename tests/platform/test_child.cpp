// Stands in for a computing program: ZELMOR_TEST_CHILD says how it behaves.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

int main(int argc, char**) {
  const char* mode_text = std::getenv("ZELMOR_TEST_CHILD");
  const std::string mode = mode_text != nullptr ? mode_text : "";
  if (argc != 1) return 90;  // the driver passes no arguments
  if (mode == "exit3") return 3;
  if (mode == "signal") {
    std::raise(SIGTERM);
    return 91;
  }
  if (mode == "output") {
    // Progress overprinted in place, as the computing programs do, with pauses so that the
    // pieces arrive one by one; then more lines than the window holds, and one on stderr.
    std::printf("header\n");
    for (int i = 1; i <= 3; ++i) {
      std::printf("\rrecord %d", i);
      std::fflush(stdout);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::printf("\n");
    for (int i = 1; i <= 4; ++i) std::printf("line %d\n", i);
    std::fflush(stdout);
    std::fprintf(stderr, "to stderr\n");
    return 0;
  }
  if (mode == "cyrillic") {
    // UTF-8 as the computing programs write it: a warning whose characters are cut between two
    // writes, then a line overprinted by a shorter one padded with blanks to the longer one's
    // characters.
    const std::string warning = " Температура для Refrkal странная: 99.0\n";
    const std::size_t cut = warning.find("ура") + 1;  // inside the two bytes of 'у'
    std::fputs(warning.substr(0, cut).c_str(), stdout);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::fputs(warning.substr(cut).c_str(), stdout);
    std::fputs("\rкульминация 3516", stdout);  // 16 characters
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::fputs("\rfile  EfK01 ", stdout);  // 12 characters and the padding
    std::fputs("    \n", stdout);
    std::fflush(stdout);
    return 0;
  }
  if (mode == "linger") {
    // Writes its process number where it is told, then runs on until it is killed.
    if (const char* file = std::getenv("ZELMOR_TEST_PID_FILE")) {
      std::FILE* f = std::fopen(file, "w");
      std::fprintf(f, "%d\n", static_cast<int>(getpid()));
      std::fclose(f);
    }
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
  }
  return 92;
}
