// orx_framecheck [FIT...]: the journeys' frame check on a captured screen
// read from standard input (see frame_check.h); each FIT is a regular
// expression of a text that ends exactly at its frame by design.  Prints
// each line whose text runs into its window's right-hand frame, with its
// row and column, and exits with 1 when there is one.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "e2e/frame_check.h"

int main(int argc, char** argv) {
  const std::vector<std::string> fits(argv + 1, argv + argc);
  std::vector<std::string> lines;
  for (std::string line; std::getline(std::cin, line);) lines.push_back(line);
  const auto faults = orx::e2e::frame_faults(lines, fits);
  for (const auto& f : faults)
    std::printf("row %d, column %d: text runs into the frame: %s\n", f.row + 1, f.column + 1,
                lines[static_cast<std::size_t>(f.row)].c_str());
  return faults.empty() ? 0 : 1;
}
