#pragma once
// Small helpers shared by the tests: scratch folders, file I/O and running outside programs.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under the build's fixture folder, removed when the object goes.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
void WriteText(const std::filesystem::path& file, const std::string& text);

// A fixture's facts file: one "key=value" a line (the value may hold '='); other lines are
// left out.
std::map<std::string, std::string> ReadFacts(const std::filesystem::path& file);

// Runs a shell command; returns its exit status, with its standard output in `output`.
int RunCommand(const std::string& command, std::string* output = nullptr);

// A program run in a process of its own, with what it printed and the largest resident size
// that process reached (its own, not another child's).
struct MeasuredRun {
  int exit = -1;
  std::string output;  // standard output; standard error is dropped
  long peakKiB = 0;
  double seconds = 0;  // from the start to the end of the child, as the clock on the wall runs
};
MeasuredRun RunMeasured(const std::vector<std::string>& arguments);

// Quotes one argument for the shell.
std::string ShellQuote(const std::string& argument);

// Whether the tests run under AddressSanitizer, whose own memory makes a process's resident
// size meaningless as a bound.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitized = true;
#else
inline constexpr bool kAddressSanitized = false;
#endif
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitized = true;
#else
inline constexpr bool kAddressSanitized = false;
#endif

// One line of tools/fieldcheck's answer: the line itself and its five tab-separated columns.
struct FieldcheckRow {
  std::string line;
  std::string title, status, verdict, trust, note;
};

// fieldcheck's answer taken apart into its lines.
std::vector<FieldcheckRow> FieldcheckRows(const std::string& output);

// Where fieldcheck's standard error goes: dropped, or read with its answer, so that a message
// it prints shows up among the rows.
enum class FieldcheckErrors { kDropped, kInRows };

struct FieldcheckRun {
  int exit = -1;
  std::string output;  // as read, before splitting
  std::vector<FieldcheckRow> rows;

  // The row of the field titled `title` (the last, should several be); nullptr when none is.
  const FieldcheckRow* row(const std::string& title) const {
    for (auto at = rows.rbegin(); at != rows.rend(); ++at) {
      if (at->title == title) return &*at;
    }
    return nullptr;
  }
};

// Runs the build's tools/fieldcheck on `file` with the trust folder `trust` and, when given,
// the trusted pad makers' folder `padMakers`.
FieldcheckRun RunFieldcheck(const std::filesystem::path& file, const std::filesystem::path& trust,
                            FieldcheckErrors errors, const std::filesystem::path& padMakers = {});

// Runs the fixture script tests/fixtures/`script` under the build's python3 with `arguments`;
// returns its exit status, with its standard output in `output`. Its standard error joins that
// output, so that a failing generator says why; with ScriptErrors::kShown, or without `output`,
// it goes to the test's own standard error instead (for a script whose output is parsed).
enum class ScriptErrors { kInOutput, kShown };
int RunFixtureScript(const std::string& script, const std::vector<std::string>& arguments,
                     std::string* output = nullptr, ScriptErrors errors = ScriptErrors::kInOutput);

// One run of a fixture script.
struct FixtureRun {
  std::string script;
  std::vector<std::string> arguments;
};

// Makes a folder of fixtures once per build: under the lock `root`/lock, empties `root` and does
// the runs in order, unless `root`/stamp holds the fingerprint of these runs, of every fixture
// script and of the build's secrets file; then writes that stamp. Test programs run at the same
// time: one makes the fixtures while the others wait for it. Throws when a run fails, with no
// stamp written.
void MakeOnce(const std::filesystem::path& root, const std::vector<FixtureRun>& make);
// The folder `files` under the fixture root `name`, made by MakeOnce with `script`, which takes
// that folder as its one argument. Callers keep the answer: each call checks the stamp again.
std::filesystem::path MadeFixtureFiles(const std::string& name, const std::string& script);

// Makes the process's C and C++ locales German (decimal comma), compiling the locale into
// `scratch` when the system has none installed. False when no German locale could be made.
bool UseGermanLocale(const std::filesystem::path& scratch);
// Back to the C locale after UseGermanLocale.
void UseCLocale();

}  // namespace testsupport
