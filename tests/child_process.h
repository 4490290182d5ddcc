#pragma once

#include <string>
#include <vector>

namespace velmora::test {

// How one child process ended and what it wrote.
struct ChildRun {
  std::string out;
  std::string err;
  int exitCode = -1;  // the exit status; -1 when it did not exit or could not start
  int signal = 0;     // the signal that ended it, 0 when none did
};

// Runs the program at argv[0] (a path: no shell, no PATH search) with the
// arguments argv[1..], in `directory` when it is not empty, with standard input
// from the null device. Collects standard output and standard error through
// pipes until both close, then waits for the child.
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& directory = "");

}  // namespace velmora::test
