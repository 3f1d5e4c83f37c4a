/*
 * Hands make_widget_forgeries.py and the honest documents' folder to MakeOnce at the first call in
 * a process, then reads the results back. The list of names and the facts both go through
 * WidgetForgeryDir(), so either may be asked for first.
 */
#include "tests/verify/content_signing/widget_forgery_fixtures.h"

#include <fstream>
#include <mutex>

#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "tests/verify/content_signing/content_signing_fixtures.h"
#include "tests/verify/keys/key_fixtures.h"

namespace keytest {

const std::filesystem::path& WidgetForgeryDir() {
  static std::filesystem::path folder;
  static std::once_flag once;
  // Callers on other threads wait here until the folder is set. An exception leaves the flag
  // unset, so the next call tries again.
  std::call_once(once, [] {
    // The forger works from the honest files, which must exist first.
    const std::filesystem::path honest = ContentSigningDir();
    const std::filesystem::path root =
        std::filesystem::path(testpaths::kFixtureDir) / "widget-forgeries";
    folder = root / "documents";
    testsupport::MakeOnce(root, {{"make_widget_forgeries.py", {honest.string(), folder.string()}}});
  });
  return folder;
}

std::vector<std::string> WidgetForgeryNames() {
  std::vector<std::string> names;
  std::ifstream in(WidgetForgeryDir() / "forgeries.txt");
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) names.push_back(line);
  }
  return names;
}

std::map<std::string, std::string> WidgetForgeryFacts(const std::string& name) {
  return ReadItems(WidgetForgeryDir() / (name + ".txt"));
}

}  // namespace keytest
