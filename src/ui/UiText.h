#pragma once

#include <string>
#include <string_view>

#include <QString>

#include "i18n/Translate.h"

namespace kavel {

// The program's own text in the user's language, for a Qt control.
inline QString UiText(std::string_view english) { return QString::fromStdString(Translate(english)); }

inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }
inline std::string ToStdString(const QString& text) { return text.toStdString(); }

}  // namespace kavel
