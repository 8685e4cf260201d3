#include "ui/LanguageDisplayName.h"

#include <QLocale>

#include "ui/UiText.h"

namespace kavel {

std::string LanguageDisplayName(const std::string& code) {
    const QLocale locale(ToQString(code));
    // Qt answers an unknown code with the C locale.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return {};
    QString name = QLocale::languageToString(locale.language());
    // A code that names a region shows it; Qt fills in a likely region
    // for a bare language code, which the name leaves out.
    if (code.find_first_of("_-") != std::string::npos && locale.territory() != QLocale::AnyTerritory)
        name += QStringLiteral(" (") + QLocale::territoryToString(locale.territory()) + QStringLiteral(")");
    return ToStdString(name);
}

}  // namespace kavel
