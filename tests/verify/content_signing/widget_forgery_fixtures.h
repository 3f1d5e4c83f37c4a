#pragma once
// Content-signed documents whose record's update gives the field a widget that shows something
// (tests/fixtures/make_widget_forgeries.py): forgeries, and two honest records, made once per
// build from the honest documents of ContentSigningDir().

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace keytest {

// make_widget_forgeries.py's output: NAME.pdf, NAME.txt, and forgeries.txt naming each NAME.
const std::filesystem::path& WidgetForgeryDir();

inline std::filesystem::path WidgetForgery(const std::string& name) {
  return WidgetForgeryDir() / (name + ".pdf");
}

// The names forgeries.txt lists, in its order.
std::vector<std::string> WidgetForgeryNames();

// The facts the generator noted (NAME.txt): source, cause, the widgets' rectangles, how a reader
// shows what the widget adds, the forged text and where the ink stands.
std::map<std::string, std::string> WidgetForgeryFacts(const std::string& name);

}  // namespace keytest
