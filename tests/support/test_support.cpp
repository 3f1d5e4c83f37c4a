#include "tests/support/test_support.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#include "support/test_paths.h"

namespace testsupport {

ScratchDir::ScratchDir(const std::string& name) {
  std::random_device rd;
  path_ = std::filesystem::path(testpaths::kFixtureDir) /
          (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(rd() % 1000000));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
  WriteFile(file, std::vector<std::uint8_t>(text.begin(), text.end()));
}

int RunCommand(const std::string& command, std::string* output) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  int status = ::pclose(pipe);
  if (output) *output = std::move(text);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

MeasuredRun RunMeasured(const std::vector<std::string>& arguments) {
  MeasuredRun run;
  if (arguments.empty()) return run;
  int out[2];
  if (::pipe(out) != 0) return run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::close(out[0]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  if (child < 0) {
    ::close(out[0]);
    return run;
  }
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    run.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakKiB = usage.ru_maxrss;
  return run;
}

std::map<std::string, std::string> ReadFacts(const std::filesystem::path& file) {
  std::map<std::string, std::string> facts;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t at = line.find('=');
    if (at != std::string::npos) facts[line.substr(0, at)] = line.substr(at + 1);
  }
  return facts;
}

std::string ShellQuote(const std::string& argument) {
  std::string quoted = "'";
  for (char c : argument) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

FieldcheckRun RunFieldcheck(const std::filesystem::path& file, const std::filesystem::path& trust,
                            FieldcheckErrors errors, const std::filesystem::path& padMakers) {
  FieldcheckRun run;
  const std::string makers =
      padMakers.empty() ? std::string() : " --pad-makers " + ShellQuote(padMakers.string());
  run.exit = RunCommand(ShellQuote(std::string(testpaths::kBinDir) + "/fieldcheck") + " --trust " +
                            ShellQuote(trust.string()) + makers + " " + ShellQuote(file.string()) +
                            (errors == FieldcheckErrors::kDropped ? " 2>/dev/null" : " 2>&1"),
                        &run.output);
  run.rows = FieldcheckRows(run.output);
  return run;
}

std::vector<FieldcheckRow> FieldcheckRows(const std::string& output) {
  std::vector<FieldcheckRow> rows;
  std::stringstream in(output);
  FieldcheckRow row;
  while (std::getline(in, row.line)) {
    std::stringstream columns(row.line);
    for (std::string* column : {&row.title, &row.status, &row.verdict, &row.trust, &row.note}) {
      column->clear();
      std::getline(columns, *column, '\t');
    }
    rows.push_back(row);
  }
  return rows;
}

namespace {

std::filesystem::path FixtureScripts() {
  return std::filesystem::path(testpaths::kSourceDir) / "tests" / "fixtures";
}

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Changes whenever the runs, any fixture script or the secrets file change: every script, since
// the generators import one another.
std::string FixtureFingerprint(const std::vector<FixtureRun>& runs) {
  std::vector<std::filesystem::path> scripts;
  for (const auto& entry : std::filesystem::directory_iterator(FixtureScripts())) {
    if (entry.path().extension() == ".py") scripts.push_back(entry.path());
  }
  std::sort(scripts.begin(), scripts.end());
  std::string all = FileText(testpaths::kSecretsFile);
  for (const auto& script : scripts) all += script.filename().string() + '\0' + FileText(script);
  for (const FixtureRun& run : runs) {
    all += '\n' + run.script;
    for (const std::string& argument : run.arguments) all += '\0' + argument;
  }
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : all) hash = (hash ^ c) * 1099511628211ull;
  return std::to_string(hash);
}

// Holds an exclusive lock on a file for its lifetime.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& file)
      : fd_(::open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

}  // namespace

int RunFixtureScript(const std::string& script, const std::vector<std::string>& arguments,
                     std::string* output, ScriptErrors errors) {
  std::string command =
      ShellQuote(testpaths::kPython) + " " + ShellQuote((FixtureScripts() / script).string());
  for (const std::string& argument : arguments) command += " " + ShellQuote(argument);
  if (output != nullptr && errors == ScriptErrors::kInOutput) command += " 2>&1";
  return RunCommand(command, output);
}

void MakeOnce(const std::filesystem::path& root, const std::vector<FixtureRun>& make) {
  std::filesystem::create_directories(root);
  const FileLock lock(root / "lock");
  const std::string fingerprint = FixtureFingerprint(make);
  if (FileText(root / "stamp") == fingerprint) return;
  std::vector<std::filesystem::path> old;
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    if (entry.path().filename() != "lock") old.push_back(entry.path());
  }
  for (const auto& path : old) std::filesystem::remove_all(path);
  for (const FixtureRun& run : make) {
    std::string output;
    if (RunFixtureScript(run.script, run.arguments, &output) != 0) {
      throw std::runtime_error(run.script + " failed: " + output);
    }
  }
  std::ofstream(root / "stamp", std::ios::trunc) << fingerprint;
}

std::filesystem::path MadeFixtureFiles(const std::string& name, const std::string& script) {
  const std::filesystem::path root = std::filesystem::path(testpaths::kFixtureDir) / name;
  const std::filesystem::path folder = root / "files";
  MakeOnce(root, {{script, {folder.string()}}});
  return folder;
}

bool UseGermanLocale(const std::filesystem::path& scratch) {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) return true;
  }
  std::string command = "localedef -i de_DE -f UTF-8 " +
                        ShellQuote((scratch / "de_DE.UTF-8").string()) + " >/dev/null 2>&1";
  if (RunCommand(command) > 1) return false;  // 1: warnings only
  setenv("LOCPATH", scratch.c_str(), 1);
  return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

void UseCLocale() {
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
}

}  // namespace testsupport
