/*
 * Feeds the file grid from the live image list. FollowList takes over the list's length and
 * announces the change; the view then asks data() for the cells it draws, and data() reads the
 * entry at that index and has CellText turn it into text. No cell text is stored, so after a
 * change to the list or an entry, FollowList or RowChanged must be called or the view keeps
 * showing what it drew before.
 */
#include "ui/TFileGridModel.h"

#include <cstdio>

#include "metadata/DateTimeFields.h"
#include "model/Thumb.h"
#include "model/ThumbScrollBox.h"
#include "ui/UiText.h"

namespace kavel {

namespace {

constexpr int kNameColumn = 1;

// A value of -1 means no date; that and a value which has no calendar fields both show as "?".
QString dateText(double value) {
    if (value == -1) return QStringLiteral("?");
    const auto fields = DateTimeFields::FromValue(value);
    if (!fields) return QStringLiteral("?");
    // A four-digit year gives 19 characters plus the terminator, and snprintf cuts off longer text
    // instead of overrunning.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", fields->Year, fields->Month, fields->Day,
                  fields->Hour, fields->Minute, fields->Second);
    return QString::fromLatin1(text);
}

QString sizeText(int width, int height) { return QStringLiteral("%1 x %2").arg(width).arg(height); }

}  // namespace

TFileGridModel::TFileGridModel(TThumbScrollBox& list, QObject* parent) : QAbstractTableModel(parent), list_(list) {}

int TFileGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TFileGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

// The name column shows bytes that are not UTF-8 as replacement characters;
// the name's own bytes ride along, so that two names shown alike stay apart.
QString TFileGridModel::CellText(const TThumb& entry, int column) {
    switch (column) {
        // An active entry shows a blank, so the x marks the inactive ones.
        case 0: return entry.Active() ? QStringLiteral(" ") : QStringLiteral("x");
        case 1: return ToQString(entry.Filename());
        case 2: return QString::number(entry.Size);
        case 3: return sizeText(entry.DimensionX, entry.DimensionY);
        case 4: return sizeText(entry.Width(), entry.Height());
        case 5: return entry.Comment().empty() ? QStringLiteral(" ") : UiText("C");
        case 6: return entry.HasShotDate() ? dateText(entry.ShotDate()) : QStringLiteral("?");
        case 7: return dateText(entry.FileTimestamp);
        case 8: return dateText(entry.FileCreationTime);
        default: return QString();
    }
}

QVariant TFileGridModel::data(const QModelIndex& index, int role) const {
    // With an empty list rows_ is still 1, so row 0 is asked for while Count() is 0; this test
    // makes it the blank row and keeps Items() within range.
    if (!index.isValid() || index.row() >= list_.Count()) return QVariant();
    const TThumb& entry = list_.Items(index.row());
    if (role == Qt::DisplayRole) return CellText(entry, index.column());
    if (role == NameBytesRole && index.column() == kNameColumn) return QByteArray::fromStdString(entry.Filename());
    return QVariant();
}

QVariant TFileGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QVariant();
    return Header(section);
}

void TFileGridModel::SetHeader(int column, const QString& text) {
    // The column is not checked here: it must lie between 0 and ColumnCount - 1.
    headers_[static_cast<std::size_t>(column)] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void TFileGridModel::FollowList() {
    const int rows = rowsFor(list_.Count());
    if (rows > rows_) {
        // Qt wants the first and last new row, announced before rows_ changes: growing from 2 to 5
        // rows announces 2 to 4.
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows(QModelIndex(), rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    // rows_ is at least 1, so the last index exists even for an empty list.
    emit dataChanged(index(0, 0), index(rows_ - 1, ColumnCount - 1));
}

void TFileGridModel::RowChanged(int row) {
    if (row < 0 || row >= rows_) return;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

}  // namespace kavel
