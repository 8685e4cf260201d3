#include "ui/TFileGrid.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "metadata/DateTimeFields.h"
#include "model/ThumbScrollBox.h"
#include "ui/UiText.h"

namespace kavel {

namespace {

constexpr int kRowHeight = 18;
constexpr int kNarrowColumn = 16;
constexpr int kMinimumNameWidth = 100;
constexpr int kNameColumn = 1;
constexpr int kSizeColumn = 2;
constexpr int kCommentColumn = 5;
constexpr int kFirstDateColumn = 6;

// The headers in front of whose words a sort marker stands.
constexpr std::array kSortableColumns{1, 2, 6, 8, 7};

struct HeaderText {
    int Column;
    std::string_view English;
    bool Sortable;
};

constexpr HeaderText kHeaders[] = {
    {1, TranslatableText("Filename"), true},    {2, TranslatableText("Size (KB)"), true},
    {3, TranslatableText("Original"), false},   {4, TranslatableText("Thumb"), false},
    {5, TranslatableText("C"), false},          {6, TranslatableText("Date taken"), true},
    {7, TranslatableText("Timestamp"), true},   {8, TranslatableText("Creation date"), true},
};

std::optional<SortKey> sortKeyOf(int column) {
    switch (column) {
        case 1: return SortKey::Name;
        case 2: return SortKey::Size;
        case 6: return SortKey::ShotDate;
        case 7: return SortKey::FileTimestamp;
        case 8: return SortKey::CreationTime;
        default: return std::nullopt;
    }
}

QString dateText(double value) {
    if (value == -1) return QStringLiteral("?");
    const auto fields = DateTimeFields::FromValue(value);
    if (!fields) return QStringLiteral("?");
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", fields->Year, fields->Month, fields->Day,
                  fields->Hour, fields->Minute, fields->Second);
    return QString::fromLatin1(text);
}

QString sizeText(int width, int height) { return QStringLiteral("%1 x %2").arg(width).arg(height); }

}  // namespace

TFileGrid::TFileGrid(TThumbScrollBox& list, QWidget* parent) : QTableWidget(parent), list_(list) {
    setColumnCount(ColumnCount);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(kNarrowColumn);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->viewport()->installEventFilter(this);
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        if (row != previousRow) currentRowChanged();
    });
    ResetGrid();
}

void TFileGrid::ResetGrid() {
    clearContents();
    setRowCount(1);
    rowEntries_.clear();
    setHeader(0, QString());
    for (const HeaderText& header : kHeaders)
        setHeader(header.Column, (header.Sortable ? QStringLiteral("  ") : QString()) + UiText(header.English));
    setSortMarker(kNameColumn, SortDirection::Ascending);
    computeColumnWidths();
}

// The sort markers stay where they are; the comment marks of the rows
// change with the header's.
void TFileGrid::translateHeaders() {
    for (const HeaderText& header : kHeaders) {
        const QString marker = header.Sortable ? CellText(header.Column, 0).left(2) : QString();
        setHeader(header.Column, marker + UiText(header.English));
    }
    for (int row = 1; row <= static_cast<int>(rowEntries_.size()); ++row)
        if (const TThumb* entry = rowEntries_[static_cast<std::size_t>(row - 1)])
            setCell(kCommentColumn, row, entry->Comment().empty() ? QStringLiteral(" ") : UiText("C"));
    computeColumnWidths();
}

void TFileGrid::changeEvent(QEvent* event) {
    QTableWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) translateHeaders();
}

void TFileGrid::setHeader(int column, const QString& text) {
    QTableWidgetItem* item = horizontalHeaderItem(column);
    if (!item) {
        item = new QTableWidgetItem;
        setHorizontalHeaderItem(column, item);
    }
    item->setText(text);
}

void TFileGrid::setCell(int column, int row, const QString& text) {
    QTableWidgetItem* cell = item(row - 1, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row - 1, column, cell);
    }
    cell->setText(text);
}

// The text shows bytes that are not UTF-8 as replacement characters; the
// name's own bytes ride along, so that two names shown alike stay apart.
void TFileGrid::setNameCell(int row, const std::string& name) {
    setCell(kNameColumn, row, ToQString(name));
    item(row - 1, kNameColumn)->setData(Qt::UserRole, QByteArray::fromStdString(name));
}

std::string TFileGrid::NameAt(int row) const {
    const QTableWidgetItem* cell = row < 1 ? nullptr : item(row - 1, kNameColumn);
    return cell ? cell->data(Qt::UserRole).toByteArray().toStdString() : std::string();
}

QString TFileGrid::CellText(int column, int row) const {
    if (row == 0) {
        const QTableWidgetItem* header = horizontalHeaderItem(column);
        return header ? header->text() : QString();
    }
    const QTableWidgetItem* cell = item(row - 1, column);
    return cell ? cell->text() : QString();
}

void TFileGrid::FillRow(const TThumb& entry, int row) {
    if (row < 1) return;
    if (rowCount() < row) setRowCount(row);
    if (rowEntries_.size() < static_cast<std::size_t>(row)) rowEntries_.resize(static_cast<std::size_t>(row));
    rowEntries_[static_cast<std::size_t>(row - 1)] = &entry;
    setCell(0, row, entry.Active() ? QStringLiteral(" ") : QStringLiteral("x"));
    setNameCell(row, entry.Filename());
    setCell(2, row, QString::number(entry.Size));
    setCell(3, row, sizeText(entry.DimensionX, entry.DimensionY));
    setCell(4, row, sizeText(entry.Width(), entry.Height()));
    setCell(5, row, entry.Comment().empty() ? QStringLiteral(" ") : UiText("C"));
    setCell(6, row, entry.HasShotDate() ? dateText(entry.ShotDate()) : QStringLiteral("?"));
    setCell(7, row, dateText(entry.FileTimestamp));
    setCell(8, row, dateText(entry.FileCreationTime));
}

void TFileGrid::RefillGrid() {
    setRowCount(list_.Count());
    rowEntries_.assign(static_cast<std::size_t>(list_.Count()), nullptr);
    for (int i = 0; i < list_.Count(); ++i) {
        try {
            FillRow(list_.Items(i), i + 1);
        } catch (const std::exception&) {
            // One row that cannot be filled leaves the others shown.
        }
    }
}

// The grid follows the list here: a current cell that moves because rows go
// is not the user choosing a row. Passing it on would make the list notify
// again and resize the grid from inside its own resizing.
void TFileGrid::SyncWithList() {
    const bool wasFollowing = std::exchange(following_, true);
    if (list_.Count() == 0) {
        if (!rowEntries_.empty()) ResetGrid();
    } else {
        setRowCount(list_.Count());
        rowEntries_.resize(static_cast<std::size_t>(list_.Count()), nullptr);
        for (int i = 0; i < list_.Count(); ++i)
            if (rowEntries_[static_cast<std::size_t>(i)] != &list_.Items(i)) FillRow(list_.Items(i), i + 1);
        // With no current entry no row stays highlighted either, so that the
        // actions on the current row and on the current entry agree.
        if (const TThumb* current = list_.CurrentEntry())
            setCurrentCell(list_.IndexOf(*current), std::max(currentColumn(), 0));
        else
            selectionModel()->clear();
    }
    following_ = wasFollowing;
}

int TFileGrid::FindRow(const std::string& name) const {
    if (RowCount() < 2) return -1;
    for (int row = 1; row < RowCount(); ++row)
        if (NameAt(row) == name) return row;
    return -1;
}

int TFileGrid::CurrentRow() const { return currentRow() + 1; }

void TFileGrid::SetCurrentRow(int row) { setCurrentCell(row - 1, std::max(currentColumn(), 0)); }

void TFileGrid::SelectEntryRow(const TThumb& entry) {
    if (NameAt(CurrentRow()) == entry.Filename()) return;
    const int row = FindRow(entry.Filename());
    if (row < 1) return;
    list_.MakeCurrent(entry.Filename());
    SetCurrentRow(row);
}

void TFileGrid::RemoveEntryRow(const TThumb& entry) {
    const int row = FindRow(entry.Filename());
    if (row < 1) return;
    removeRow(row - 1);
    rowEntries_.erase(rowEntries_.begin() + (row - 1));
}

void TFileGrid::NextActiveRow() {
    for (int row = CurrentRow() + 1; row < RowCount(); ++row)
        if (CellText(0, row) != QStringLiteral("x")) return SetCurrentRow(row);
}

void TFileGrid::PreviousActiveRow() {
    for (int row = CurrentRow() - 1; row >= 1; --row)
        if (CellText(0, row) != QStringLiteral("x")) return SetCurrentRow(row);
}

void TFileGrid::SortByColumn(int column, SortDirection direction) {
    const auto key = sortKeyOf(column);
    if (!key) return;
    setSortMarker(column, direction);
    list_.Sort(SortComparison(*key, direction));
    RefillGrid();
    SyncWithList();
}

void TFileGrid::setSortMarker(int column, SortDirection direction) {
    const auto marked = [this](int c, QChar marker) {
        QString text = CellText(c, 0);
        if (text.isEmpty())
            text = marker;
        else
            text[0] = marker;
        setHeader(c, text);
    };
    for (const int c : kSortableColumns) marked(c, QLatin1Char(' '));
    marked(column, direction == SortDirection::Ascending ? QLatin1Char('<') : QLatin1Char('>'));
}

void TFileGrid::headerPressed(int column) {
    if (!sortKeyOf(column)) return;
    const QString text = CellText(column, 0);
    const QChar marker = text.isEmpty() ? QLatin1Char(' ') : text.front();
    if (marker == QLatin1Char(' ') || marker == QLatin1Char('>'))
        SortByColumn(column, SortDirection::Ascending);
    else if (marker == QLatin1Char('<'))
        SortByColumn(column, SortDirection::Descending);
}

bool TFileGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const int column = horizontalHeader()->logicalIndexAt(press->position().toPoint());
        // A right press counts as a left press first, so it sorts twice and
        // ends in the other direction.
        if (press->button() == Qt::RightButton) headerPressed(column);
        if (press->button() == Qt::LeftButton || press->button() == Qt::RightButton) headerPressed(column);
    }
    return QTableWidget::eventFilter(watched, event);
}

void TFileGrid::toggleCurrentRow() {
    const int row = CurrentRow();
    if (row < 1) return;
    TThumb* entry = list_.Find(NameAt(row));
    if (!entry) return;
    const bool activate = CellText(0, row) != QStringLiteral(" ");
    setCell(0, row, activate ? QStringLiteral(" ") : QStringLiteral("x"));
    entry->SetActive(activate);
}

void TFileGrid::currentRowChanged() {
    if (following_) return;
    const int row = CurrentRow();
    if (row >= 1) list_.MakeCurrent(NameAt(row));
}

void TFileGrid::keyPressEvent(QKeyEvent* event) {
    const bool exactlyControl = event->modifiers() == Qt::ControlModifier;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit ViewRequested();
            return;
        case Qt::Key_Space:
            toggleCurrentRow();
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // The move happens when the key is released; the current row must
            // not wander off first. A key held down moves once.
            if (exactlyControl) {
                if (!event->isAutoRepeat()) pressedMoveKey_ = event->key();
                return;
            }
            break;
        default:
            break;
    }
    pressedMoveKey_ = 0;
    QTableWidget::keyPressEvent(event);
}

// The modifiers count as they were at the press: X reports a release with
// the keyboard's state when the event is read, and a quick stroke has let go
// of Ctrl by then.
void TFileGrid::keyReleaseEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat() && event->key() == pressedMoveKey_) {
        pressedMoveKey_ = 0;
        if (event->key() == Qt::Key_Up) return emit MoveUpRequested();
        return emit MoveDownRequested();
    }
    QTableWidget::keyReleaseEvent(event);
}

void TFileGrid::focusOutEvent(QFocusEvent* event) {
    pressedMoveKey_ = 0;
    QTableWidget::focusOutEvent(event);
}

void TFileGrid::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (event->modifiers() == Qt::ControlModifier) {
        if (delta > 0)
            emit MoveUpRequested();
        else
            emit MoveDownRequested();
        event->accept();
        return;
    }
    if (IgnoreInactive && IgnoreInactive()) {
        if (delta > 0)
            PreviousActiveRow();
        else
            NextActiveRow();
        event->accept();
        return;
    }
    QTableWidget::wheelEvent(event);
}

void TFileGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The row under the mouse becomes current before the pop-up menu opens.
        QMouseEvent left(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                         Qt::LeftButton, Qt::LeftButton, event->modifiers());
        QTableWidget::mousePressEvent(&left);
    }
    QTableWidget::mousePressEvent(event);
}

void TFileGrid::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    computeColumnWidths();
}

void TFileGrid::SetShowDateColumns(bool show) {
    showDateColumns_ = show;
    computeColumnWidths();
}

void TFileGrid::computeColumnWidths() {
    const QFontMetrics metrics(font());
    const int sizeWidth = metrics.horizontalAdvance(CellText(kSizeColumn, 0)) + 10;
    const int dimensionWidth = metrics.horizontalAdvance(QStringLiteral("wwww x wwww"));
    const int dateWidth = metrics.horizontalAdvance(QStringLiteral("mmm-mm-mm mm:nn:nn"));
    setColumnWidth(0, kNarrowColumn);
    setColumnWidth(kCommentColumn, kNarrowColumn);
    setColumnWidth(kSizeColumn, sizeWidth);
    setColumnWidth(3, dimensionWidth);
    setColumnWidth(4, dimensionWidth);
    for (int column = kFirstDateColumn; column < ColumnCount; ++column) setColumnWidth(column, dateWidth);
    int nameWidth = viewport()->width() - 2 * kNarrowColumn - sizeWidth - 2 * dimensionWidth;
    if (showDateColumns_) nameWidth -= 3 * dateWidth;
    setColumnWidth(kNameColumn, std::max(nameWidth, kMinimumNameWidth));
}

}  // namespace kavel
