#pragma once

#include <Qt>

namespace kavel {

// The window flags of a dialog of fixed size whose title bar offers the close
// button alone. A window that names none of its buttons lets the window
// manager offer every function, minimise and maximise included.
inline constexpr Qt::WindowFlags kFixedDialogFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

}  // namespace kavel
