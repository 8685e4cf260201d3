#pragma once

#include <functional>
#include <string>

#include <QTableView>

#include "model/Thumb.h"

namespace kavel {

class TFileGridModel;
class TThumbScrollBox;

// The table view of the image list: one row per entry in list order with its
// state, name, sizes, comment mark and three dates (TFileGridModel). It finds
// entries by the exact bytes of the name in column 1, and the list's current
// entry follows its current row.
//
// Rows are counted as the window shows them to the user: row 0 is the
// header, row r from 1 shows the entry at list index r - 1.
class TFileGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 9;

    explicit TFileGrid(TThumbScrollBox& list, QWidget* parent = nullptr);

    // Only the header and one blank row; the name column marked ascending.
    void ResetGrid();
    // The row shows what the entry holds now.
    void FillRow(const TThumb& entry, int row);
    void RefillGrid();
    // -1 when no row shows that name.
    int FindRow(const std::string& name) const;
    void SelectEntryRow(const TThumb& entry);
    void NextActiveRow();
    void PreviousActiveRow();
    void SortByColumn(int column, SortDirection direction);

    // Follows the list after it changed: rows that show another entry than
    // the list holds at their place are filled again, and the current row
    // moves to the current entry.
    void SyncWithList();

    // Row 0 is the header. The name column shows bytes that are not UTF-8
    // as replacement characters; NameAt gives the name's own bytes, empty
    // for the header and a blank row.
    QString CellText(int column, int row) const;
    // Where the cell is drawn, in the coordinates of the viewport.
    QRect CellRect(int column, int row) const;
    std::string NameAt(int row) const;
    int RowCount() const;
    // 0 when no row is current.
    int CurrentRow() const;
    void SetCurrentRow(int row);

    bool ShowDateColumns() const { return showDateColumns_; }
    void SetShowDateColumns(bool show);

    // Whether moving the wheel skips inactive rows.
    std::function<bool()> IgnoreInactive;

signals:
    void ViewRequested();
    void MoveUpRequested();
    void MoveDownRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void translateHeaders();
    void setHeader(int column, const QString& text);
    void toggleCurrentRow();
    bool activeRow(int row) const;
    void headerPressed(int column);
    void setSortMarker(int column, SortDirection direction);
    void computeColumnWidths();
    void currentRowChanged();

    TThumbScrollBox& list_;
    TFileGridModel* model_;
    // Whether rows showed entries since the grid was last reset.
    bool showedEntries_ = false;
    bool showDateColumns_ = false;
    bool following_ = false;
    // The arrow key pressed with exactly Ctrl whose release moves the entry;
    // 0 when none is.
    int pressedMoveKey_ = 0;
};

}  // namespace kavel
