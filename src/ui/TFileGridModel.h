#pragma once

#include <array>

#include <QAbstractTableModel>
#include <QString>

namespace kavel {

class TThumb;
class TThumbScrollBox;

// What the file grid shows, read from the image list as the view asks for
// the cells in sight: one row per entry in list order with its state, name,
// sizes, comment mark and three dates, and one blank row when the list is
// empty. Nothing is held per row, so sorting or moving among thousands of
// entries only tells the view that rows changed.
class TFileGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 9;
    // The name's own bytes, as a QByteArray, in the name column.
    static constexpr int NameBytesRole = Qt::UserRole;

    explicit TFileGridModel(TThumbScrollBox& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Row r from 0 is the entry at list index r; column texts as shown.
    static QString CellText(const TThumb& entry, int column);
    const QString& Header(int column) const { return headers_[static_cast<std::size_t>(column)]; }
    void SetHeader(int column, const QString& text);

    // Takes the number of rows from the list and tells the view that every
    // row may show another entry now.
    void FollowList();
    void RowChanged(int index);

private:
    int rowsFor(int entries) const { return entries > 0 ? entries : 1; }

    TThumbScrollBox& list_;
    int rows_ = 1;
    std::array<QString, ColumnCount> headers_;
};

}  // namespace kavel
