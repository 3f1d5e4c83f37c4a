#pragma once
// The analyser's icon (icon 128 of the application), drawn at run time: a signature's trace in
// the 3D views' yellow over their black, with the x, y and pressure axes. The main dialog takes
// it as its big and small icon, the writing-dynamics window as its small icon.

#include <QIcon>

namespace orbitrace {

QIcon OrbitraceIcon();

}  // namespace orbitrace
