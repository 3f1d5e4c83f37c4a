#pragma once
// A program run in a process of its own, its output discarded, for the benchmarks that set what
// our programs cost beside what another program costs on the same file: the time from its start
// to its end, and its own peak resident memory.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace benchsupport {

struct Measured {
  double seconds = -1;
  double peakMiB = -1;
  int exit = -1;
};

// Runs `program` (looked up on the PATH unless it names a file) with `arguments`.
inline Measured RunMeasuredChild(const std::string& program,
                                 const std::vector<std::string>& arguments) {
  Measured measured;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execvp(program.c_str(), argv.data());
    ::_exit(127);
  }
  if (child < 0) return measured;
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return measured;
  measured.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  measured.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  measured.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return measured;
}

}  // namespace benchsupport
