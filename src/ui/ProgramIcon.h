#pragma once

#include <QIcon>

namespace kavel {

// The program's icon, at every size the build rendered from its drawing, for
// the window frame and the task bar; compiled into the program, so it shows
// the same from the build tree and from any installation.
QIcon ProgramIcon();

}  // namespace kavel
