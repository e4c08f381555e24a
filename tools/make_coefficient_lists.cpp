// make-coefficient-lists MODELS OUTPUT
//
// Derives the coefficient lists of the theory from the published model tables in MODELS and
// writes them into OUTPUT, all or none.

#include <cstdio>
#include <exception>
#include <filesystem>

#include "coefficient_lists/lists.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-coefficient-lists MODELS-FOLDER OUTPUT-FOLDER\n");
    return 2;
  }
  try {
    const zelmor::lists::GeneratedLists lists = zelmor::lists::MakeAndWriteLists(argv[1], argv[2]);
    for (const std::string& line : lists.figures) std::printf("%s\n", line.c_str());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make-coefficient-lists: %s\n", error.what());
    return 1;
  }
}
