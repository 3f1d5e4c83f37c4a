#include "tests/graph/gui_app.h"

namespace graphtest {

QApplication& GuiApp() {
  static int argc = 1;
  static char name[] = "graph_gui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

}  // namespace graphtest
