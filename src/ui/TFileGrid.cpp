/*
 * Shows the entries of a TThumbScrollBox as a table and keeps the table's current row and the
 * list's current entry in step. A row chosen by the user goes through currentRowChanged to the
 * list; changes in the list come back through SyncWithList, which sets following_ so that they are
 * not echoed. Row numbers count the header as row 0, so model row n is grid row n + 1, and a
 * current row of 0 means none. The sort direction is read back from the header texts, whose first
 * character is the marker. Requests to move an entry leave as signals.
 */
#include "ui/TFileGrid.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "model/ThumbScrollBox.h"
#include "ui/TFileGridModel.h"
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

// The columns with a key here must also stand in kSortableColumns and be marked Sortable in
// kHeaders. A column with a key but without the two leading spaces would lose the first letter of
// its title to the sort marker.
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

}  // namespace

TFileGrid::TFileGrid(TThumbScrollBox& list, QWidget* parent)
    : QTableView(parent), list_(list), model_(new TFileGridModel(list, this)) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->hide();
    // Lowered before the row height is set, so that the style's own minimum does not stand above
    // kRowHeight.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(kNarrowColumn);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Mouse events of a scroll area arrive at its viewport, so the filter sits there and not on
    // the header itself.
    horizontalHeader()->viewport()->installEventFilter(this);
    // setModel installs a new selection model, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex&, const QModelIndex&) { currentRowChanged(); });
    ResetGrid();
}

// The order matters: the marker overwrites a character of the header texts, so these are set
// first, and the widths come last because the size column is measured from its header. Only the
// marker goes back to ascending names; the list itself is not sorted.
void TFileGrid::ResetGrid() {
    showedEntries_ = false;
    model_->FollowList();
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
        // The first two characters are the marker and a space: "> Timestamp" gives "> ", which
        // then goes before the newly translated word.
        const QString marker = header.Sortable ? CellText(header.Column, 0).left(2) : QString();
        setHeader(header.Column, marker + UiText(header.English));
    }
    model_->FollowList();
    computeColumnWidths();
}

void TFileGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) translateHeaders();
}

void TFileGrid::setHeader(int column, const QString& text) { model_->SetHeader(column, text); }

// Reads the name as bytes through a role of its own, not as display text, because the result is
// compared with Filename() and handed to the list as a key.
std::string TFileGrid::NameAt(int row) const {
    return model_->index(row - 1, kNameColumn)
        .data(TFileGridModel::NameBytesRole)
        .toByteArray()
        .toStdString();
}

QString TFileGrid::CellText(int column, int row) const {
    if (row == 0) return model_->Header(column);
    return model_->index(row - 1, column).data().toString();
}

QRect TFileGrid::CellRect(int column, int row) const { return visualRect(model_->index(row - 1, column)); }

int TFileGrid::RowCount() const { return model_->rowCount() + 1; }

// A row past the end means that the list has grown since the last synchronisation, so the whole
// grid follows it; otherwise one row is refreshed. The header row is left alone.
void TFileGrid::FillRow(const TThumb&, int row) {
    if (row < 1) return;
    if (row >= RowCount()) return SyncWithList();
    model_->RowChanged(row - 1);
}

void TFileGrid::RefillGrid() { model_->FollowList(); }

// The grid follows the list here: a current cell that moves because rows go
// is not the user choosing a row. Passing it on would make the list notify
// again and resize the grid from inside its own resizing.
void TFileGrid::SyncWithList() {
    // The former value is kept and put back at the end, so a nested call does not lift the guard
    // of the outer one.
    const bool wasFollowing = std::exchange(following_, true);
    if (list_.Count() == 0) {
        // Only the step from filled to empty resets the grid. Further calls with an empty list
        // leave a chosen sort marker in place.
        if (showedEntries_) ResetGrid();
    } else {
        showedEntries_ = true;
        model_->FollowList();
        // With no current entry no row stays highlighted either, so that the
        // actions on the current row and on the current entry agree.
        if (const TThumb* current = list_.CurrentEntry())
            SetCurrentRow(list_.IndexOf(*current) + 1);
        else
            selectionModel()->clear();
    }
    following_ = wasFollowing;
}

// Bounded by both counts, since the model may not yet have followed a list that grew or shrank.
// Gives a grid row, so 1 is the first entry, and -1 when the name is not found.
int TFileGrid::FindRow(const std::string& name) const {
    for (int i = 0; i < list_.Count() && i < model_->rowCount(); ++i)
        if (list_.Items(i).Filename() == name) return i + 1;
    return -1;
}

// Without a current cell the index has row -1, which gives 0.
int TFileGrid::CurrentRow() const { return currentIndex().row() + 1; }

void TFileGrid::SetCurrentRow(int row) {
    // Keeps the current column; without a current cell that is -1, which is raised to 0.
    const QModelIndex cell = model_->index(row - 1, std::max(currentIndex().column(), 0));
    if (cell.isValid() && cell == currentIndex()) return;
    setCurrentIndex(cell);
}

// Does nothing when the entry's row is already current or the grid has no such row. The list is
// told before the row moves, so currentRowChanged can only repeat the name the list was just
// given.
void TFileGrid::SelectEntryRow(const TThumb& entry) {
    if (NameAt(CurrentRow()) == entry.Filename()) return;
    const int row = FindRow(entry.Filename());
    if (row < 1) return;
    list_.MakeCurrent(entry.Filename());
    SetCurrentRow(row);
}

// Checked against the list's own count, so the header and a row without an entry count as
// inactive.
bool TFileGrid::activeRow(int row) const { return row >= 1 && row <= list_.Count() && list_.Items(row - 1).Active(); }

// Starts at row 1 when no row is current. When no active row follows, the current one stays.
void TFileGrid::NextActiveRow() {
    for (int row = CurrentRow() + 1; row < RowCount(); ++row)
        if (activeRow(row)) return SetCurrentRow(row);
}

void TFileGrid::PreviousActiveRow() {
    for (int row = CurrentRow() - 1; row >= 1; --row)
        if (activeRow(row)) return SetCurrentRow(row);
}

void TFileGrid::SortByColumn(int column, SortDirection direction) {
    const auto key = sortKeyOf(column);
    if (!key) return;
    setSortMarker(column, direction);
    list_.Sort(*key, direction);
    // The sort can give the current entry another row; this moves the highlight along with it
    // without reporting a new choice to the list.
    SyncWithList();
}

// Replaces the first character instead of inserting one, so the title keeps its place: "  Size
// (KB)" becomes "> Size (KB)" for descending. Blanking all sortable headers first leaves a single
// marker.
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

// An unmarked column starts ascending; after that each call reverses the direction shown by the
// marker.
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
        // A press beside the last section gives -1, for which sortKeyOf has no key.
        const int column = horizontalHeader()->logicalIndexAt(press->position().toPoint());
        // A right press counts as a left press first, so it sorts twice and
        // ends in the other direction.
        if (press->button() == Qt::RightButton) headerPressed(column);
        if (press->button() == Qt::LeftButton || press->button() == Qt::RightButton) headerPressed(column);
    }
    return QTableView::eventFilter(watched, event);
}

void TFileGrid::toggleCurrentRow() {
    const int row = CurrentRow();
    if (row < 1) return;
    TThumb* entry = list_.Find(NameAt(row));
    if (!entry) return;
    entry->SetActive(!entry->Active());
    // The entry was changed directly, so the model has to be told which row to refresh.
    model_->RowChanged(row - 1);
}

void TFileGrid::currentRowChanged() {
    if (following_) return;
    // When the grid loses its current row, the list keeps its current entry.
    const int row = CurrentRow();
    if (row >= 1) list_.MakeCurrent(NameAt(row));
}

void TFileGrid::keyPressEvent(QKeyEvent* event) {
    // Compares the whole set of modifiers, so Ctrl with Shift is left to the table's own
    // navigation.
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
    // A key passed on to the table cancels a waiting move. This also happens when Ctrl is let go
    // while the arrow key still repeats.
    pressedMoveKey_ = 0;
    QTableView::keyPressEvent(event);
}

// The modifiers count as they were at the press: X reports a release with
// the keyboard's state when the event is read, and a quick stroke has let go
// of Ctrl by then.
void TFileGrid::keyReleaseEvent(QKeyEvent* event) {
    // A held key can send repeated releases too; skipping them makes the move wait for the real
    // one.
    if (!event->isAutoRepeat() && event->key() == pressedMoveKey_) {
        pressedMoveKey_ = 0;
        if (event->key() == Qt::Key_Up) return emit MoveUpRequested();
        return emit MoveDownRequested();
    }
    QTableView::keyReleaseEvent(event);
}

void TFileGrid::focusOutEvent(QFocusEvent* event) {
    // The release may now go to another widget; a key still remembered here could move an entry at
    // some later release.
    pressedMoveKey_ = 0;
    QTableView::focusOutEvent(event);
}

void TFileGrid::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // Ctrl is tested first, so it asks for a move even while inactive rows are being skipped. Each
    // wheel event counts as one step, however large its delta.
    if (event->modifiers() == Qt::ControlModifier) {
        if (delta > 0)
            emit MoveUpRequested();
        else
            emit MoveDownRequested();
        event->accept();
        return;
    }
    // IgnoreInactive may be left unset, which counts as off and lets the wheel scroll.
    if (IgnoreInactive && IgnoreInactive()) {
        if (delta > 0)
            PreviousActiveRow();
        else
            NextActiveRow();
        event->accept();
        return;
    }
    QTableView::wheelEvent(event);
}

void TFileGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The row under the mouse becomes current before the pop-up menu opens.
        QMouseEvent left(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                         Qt::LeftButton, Qt::LeftButton, event->modifiers());
        QTableView::mousePressEvent(&left);
    }
    QTableView::mousePressEvent(event);
}

void TFileGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    computeColumnWidths();
}

void TFileGrid::SetShowDateColumns(bool show) {
    showDateColumns_ = show;
    computeColumnWidths();
}

// The name column takes what the others leave, but at least kMinimumNameWidth. With a viewport of
// 700, a size column of 70, dimensions of 90 and dates of 130 it gets 700 - 32 - 70 - 180 = 418,
// or 28, raised to 100, with the dates shown.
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
    // The date columns are never hidden here: when they are off, their width is merely not
    // reserved, and they lie to the right of the space the other columns fill.
    if (showDateColumns_) nameWidth -= 3 * dateWidth;
    setColumnWidth(kNameColumn, std::max(nameWidth, kMinimumNameWidth));
}

}  // namespace kavel
