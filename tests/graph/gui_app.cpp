#include "tests/graph/gui_app.h"

namespace graphtest {

QApplication& GuiApp() {
  static int argc = 1;
  static char name[] = "graph_gui_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: a QApplication torn down among the exit handlers would outlive Qt's own
  // global objects and crash the test program at its end.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace graphtest
