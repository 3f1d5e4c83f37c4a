#pragma once
// The one QApplication of a GUI test program (offscreen platform, set by the test's label).

#include <QApplication>

namespace graphtest {

QApplication& GuiApp();

}  // namespace graphtest
