/*
 * Gathers each kavel.png below the resource folder :/icons into one QIcon that holds all their
 * sizes.
 */
#include "ui/ProgramIcon.h"

#include <QDirIterator>

namespace kavel {

QIcon ProgramIcon() {
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons"), {QStringLiteral("kavel.png")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (sizes.hasNext()) icon.addFile(sizes.next());
    return icon;
}

}  // namespace kavel
