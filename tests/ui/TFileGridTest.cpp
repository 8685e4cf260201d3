/*
 * Drives the file grid of a real main window with keys, mouse and wheel and checks that rows,
 * photo entries and current entry stay in step. Most tests write photos, scan them with
 * generate(), act on the grid, and then compare the order of the list with the rows shown. Row 0
 * is the header, so the entry with index i in the list stands in row i + 1. Entries can be looked
 * up by name after generate() has run, which is why states and sizes are changed after the scan.
 */
#include "ui/TFileGrid.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include "support/ExifFile.h"
#include "support/ExifSamples.h"
#include "support/PhotoFiles.h"
#include "ui/WindowFixture.h"

namespace kavel {
namespace {

using test::WindowFixture;

class TFileGridTest : public WindowFixture {
protected:
    TFileGrid& grid() { return *window->FileGrid; }

    // Photos "A.jpg", "B.jpg", … of 300 x 200 pixels, scanned; a "-" in states
    // switches that entry off afterwards.
    void scan(const std::string& states) {
        // One photo is made per character of states, so "+-+" gives A.jpg, B.jpg and C.jpg with B
        // switched off. Names run from A to Z, which limits states to 26 characters.
        for (std::size_t i = 0; i < states.size(); ++i) photo(std::string(1, static_cast<char>('A' + i)) + ".jpg");
        generate();
        for (std::size_t i = 0; i < states.size(); ++i)
            if (states[i] == '-') list().Items(static_cast<int>(i)).SetActive(false);
    }

    // Aims 4 pixels into the section and at half the header's height. The events go to the
    // header's viewport, because that is the widget that receives the mouse in a Qt item view and
    // the one the section positions refer to.
    void pressHeader(int column, Qt::MouseButton button) {
        QHeaderView* header = grid().horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + 4, header->height() / 2);
        QTest::mousePress(header->viewport(), button, {}, at);
        QTest::mouseRelease(header->viewport(), button, {}, at);
    }

    // A delta of 120 is one notch of a common mouse wheel, positive for up and negative for down.
    // sendEvent() delivers the event before it returns and does not take ownership, so the event
    // can live on the stack and the result can be checked at once.
    void wheel(int delta, Qt::KeyboardModifiers modifiers = {}) {
        const QPointF at(20, 20);
        QWheelEvent event(at, grid().viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid().viewport(), &event);
    }

    // Collects the first character of the five headers that can carry a sort marker. "< Filename"
    // followed by four headers that begin with blanks gives "<    ". Each of these headers must be
    // non-empty for front() to be valid.
    std::string headerMarks() {
        std::string marks;
        for (const int column : {1, 2, 6, 7, 8}) marks += grid().CellText(column, 0).front().toLatin1();
        return marks;
    }
};

TEST_F(TFileGridTest, NewGridShowsTheNineHeadersAndOneBlankRow) {
    const char* const headers[] = {"", "< Filename", "  Size (KB)", "Original", "Thumb", "C", "  Date taken",
                                   "  Timestamp", "  Creation date"};
    for (int column = 0; column < TFileGrid::ColumnCount; ++column)
        EXPECT_EQ(grid().CellText(column, 0).toStdString(), headers[column]) << column;
    // The header counts as a row, so an empty grid has two: the header and the blank one.
    EXPECT_EQ(grid().RowCount(), 2);
    EXPECT_EQ(grid().CellText(1, 1), QString());
}

TEST_F(TFileGridTest, RowsShowStateNameSizesCommentMarkAndDates) {
    test::writePhoto(photos.file("big.jpg"), 1000, 750);
    test::writePhoto(photos.file("noted.jpg"), 40, 30, {{0xFE, "A comment"}});
    test::setFileTimes(photos.file("noted.jpg"), test::localSeconds(2024, 5, 6, 7, 8, 11),
                       test::localSeconds(2024, 5, 6, 7, 8, 11));
    generate();
    ASSERT_EQ(grid().RowCount(), 3);
    const TThumb& big = entry("big.jpg");
    // The thumbnail fits into a width of 150: 750 * 150 / 1000 is 112.5, shown as 113. The smaller
    // noted.jpg below keeps its 40 x 30 and is not enlarged.
    const std::vector<std::string> bigRow = {" ", "big.jpg", std::to_string(big.Size), "1000 x 750", "150 x 113", " ",
                                             "?"};
    // Stops before the two file time columns, whose values for big.jpg depend on when the test
    // wrote it.
    for (int column = 0; column < 7; ++column) EXPECT_EQ(cell(column, 1).toStdString(), bigRow[column]) << column;
    EXPECT_EQ(cell(5, 2), QStringLiteral("C"));
    EXPECT_EQ(cell(4, 2), QStringLiteral("40 x 30"));
    // The file time at two-second precision.
    EXPECT_EQ(cell(7, 2), QStringLiteral("2024-05-06 07:08:10"));
}

TEST_F(TFileGridTest, DateTakenIsAQuestionMarkUnlessTheExifHoldsAReadableDate) {
    struct Row {
        const char* name;
        const char* date;
        const char* shown;
    };
    const Row rows[] = {
        {"dated.jpg", "2004:07:01 10:00:05", "2004-07-01 10:00:05"},
        {"empty.jpg", "", "?"},
        {"unset.jpg", "0000:00:00 00:00:00", "?"},
        {"blank.jpg", "    :  :     :  :  ", "?"},
    };
    for (const Row& row : rows) {
        test::CameraExifOptions options;
        options.dateTime = options.dateOriginal = options.dateDigitized = row.date;
        test::writeFile(photos.file(row.name), test::CameraJpeg(test::MakeCameraExif(options), "", 16, 16));
    }
    generate();
    for (const Row& row : rows) {
        // A row that was found is at least 1, as row 0 is the header and a failed search gives -1.
        const int at = grid().FindRow(row.name);
        ASSERT_GT(at, 0) << row.name;
        EXPECT_EQ(cell(6, at).toStdString(), row.shown) << row.name;
    }
}

// Nothing is copied into the rows: a list of thousands costs only the rows
// in view, and a row always shows its entry as it is.
TEST_F(TFileGridTest, RowsReadTheirEntriesAsTheyAreDrawn) {
    scan("++");
    // The entry is changed behind the grid's back, with no call that tells the grid to refresh.
    entry("B.jpg").Size = 12345;
    EXPECT_EQ(cell(2, 2), QStringLiteral("12345"));
}

TEST_F(TFileGridTest, SpaceTogglesTheCurrentRowAndItsEntry) {
    scan("+-+");
    grid().setFocus();
    setCurrentRow(2);
    QTest::keyClick(&grid(), Qt::Key_Space);
    EXPECT_EQ(gridStates(), "+++");
    EXPECT_TRUE(entry("B.jpg").Active());
    QTest::keyClick(&grid(), Qt::Key_Space);
    EXPECT_EQ(gridStates(), "+-+");
    EXPECT_FALSE(entry("B.jpg").Active());
}

// Reaches a row in three ways, by setting it, by a click and by an arrow key; the list's current
// entry has to follow each time.
TEST_F(TFileGridTest, SelectingARowMakesItsEntryCurrent) {
    scan("+++");
    setCurrentRow(3);
    EXPECT_EQ(list().CurrentEntry(), &entry("C.jpg"));
    const QRect second = grid().CellRect(1, 2);
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(list().CurrentEntry(), &entry("B.jpg"));
    QTest::keyClick(&grid(), Qt::Key_Down);
    EXPECT_EQ(list().CurrentEntry(), &entry("C.jpg"));
}

// startRow and currentRow are grid rows counted from 1, before and after the key stroke. order is
// the expected list afterwards, for three photos of which B.jpg is inactive.
struct MoveCase {
    const char* name;
    bool ignoreInactive;
    int startRow;
    Qt::Key key;
    const char* order;
    int currentRow;
};

class TFileGridMoveTest : public TFileGridTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(TFileGridMoveTest, CtrlArrowsMoveTheCurrentEntry) {
    const MoveCase& c = GetParam();
    scan("+-+");
    window->CheckBoxIgnoreInactive->setChecked(c.ignoreInactive);
    grid().setFocus();
    setCurrentRow(c.startRow);
    QTest::keyClick(&grid(), c.key, Qt::ControlModifier);
    EXPECT_EQ(order(), c.order);
    EXPECT_EQ(grid().CurrentRow(), c.currentRow);
    EXPECT_EQ(cell(1, c.currentRow).toStdString(), list().CurrentEntry()->Filename());
}

// With inactive rows ignored, the entry changes places with the nearest active one instead of
// being inserted before it: C.jpg moving up from row 3 swaps with A.jpg in row 1 and B.jpg stays
// in the middle, giving C B A and not C A B. Without the option it swaps with its direct
// neighbour.
INSTANTIATE_TEST_SUITE_P(
    Moves, TFileGridMoveTest,
    testing::Values(MoveCase{"UpPastTheInactiveOne", true, 3, Qt::Key_Up, "C.jpg B.jpg A.jpg", 1},
                    MoveCase{"UpOneRow", false, 3, Qt::Key_Up, "A.jpg C.jpg B.jpg", 2},
                    MoveCase{"DownPastTheInactiveOne", true, 1, Qt::Key_Down, "C.jpg B.jpg A.jpg", 3},
                    MoveCase{"DownFromTheLastRowDoesNothing", true, 3, Qt::Key_Down, "A.jpg B.jpg C.jpg", 3},
                    MoveCase{"UpFromTheFirstRowDoesNothing", false, 1, Qt::Key_Up, "A.jpg B.jpg C.jpg", 1}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// X reports the release of a quick Ctrl+arrow stroke without Ctrl, and a
// held key as pairs of repeated releases and presses.
TEST_F(TFileGridTest, CtrlArrowMovesOncePerStrokeWhateverTheReleaseSays) {
    scan("+++");
    window->CheckBoxIgnoreInactive->setChecked(false);
    grid().setFocus();
    setCurrentRow(1);
    QTest::keyPress(&grid(), Qt::Key_Down, Qt::ControlModifier);
    // A.jpg has moved from row 1 to row 2, although the release came without the modifier.
    QTest::keyRelease(&grid(), Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(order(), "B.jpg A.jpg C.jpg");

    QTest::keyPress(&grid(), Qt::Key_Down, Qt::ControlModifier);
    for (int repeat = 0; repeat < 3; ++repeat) {
        // The last argument marks the event as an automatic repeat, which is why these events are
        // built by hand and not with QTest::keyPress().
        QKeyEvent repeatedRelease(QEvent::KeyRelease, Qt::Key_Down, Qt::ControlModifier, QString(), true);
        QApplication::sendEvent(&grid(), &repeatedRelease);
        QKeyEvent repeatedPress(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier, QString(), true);
        QApplication::sendEvent(&grid(), &repeatedPress);
    }
    QTest::keyRelease(&grid(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(order(), "B.jpg C.jpg A.jpg");
    EXPECT_EQ(grid().CurrentRow(), 3);

    // A release without its press moves nothing.
    QTest::keyRelease(&grid(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(order(), "B.jpg C.jpg A.jpg");
}

TEST_F(TFileGridTest, ArrowKeysWithoutControlOnlyMoveTheRow) {
    scan("+++");
    grid().setFocus();
    setCurrentRow(1);
    QTest::keyClick(&grid(), Qt::Key_Down);
    EXPECT_EQ(order(), "A.jpg B.jpg C.jpg");
    EXPECT_EQ(grid().CurrentRow(), 2);
}

TEST_F(TFileGridTest, WheelSkipsInactiveRowsWhenTheyAreIgnored) {
    scan("+--+");
    window->CheckBoxIgnoreInactive->setChecked(true);
    setCurrentRow(1);
    // Rows 2 and 3 are inactive, so one notch leads from row 1 straight to row 4.
    wheel(-120);
    EXPECT_EQ(grid().CurrentRow(), 4);
    wheel(-120);  // no active row below
    EXPECT_EQ(grid().CurrentRow(), 4);
    wheel(120);
    EXPECT_EQ(grid().CurrentRow(), 1);
}

TEST_F(TFileGridTest, WheelWithControlMovesTheEntry) {
    scan("+++");
    window->CheckBoxIgnoreInactive->setChecked(false);
    setCurrentRow(2);
    // B.jpg starts in row 2 and goes up to row 1. The two notches down then take it past A.jpg and
    // past C.jpg to the last row.
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(order(), "B.jpg A.jpg C.jpg");
    wheel(-120, Qt::ControlModifier);
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(order(), "A.jpg C.jpg B.jpg");
}

TEST_F(TFileGridTest, HeaderClicksSortAndMarkTheColumn) {
    photo("b.jpg", 300, 200);
    photo("a.jpg", 30, 20);
    photo("c.jpg", 600, 400);
    generate();
    // These sizes give an order, b c a, that differs from the order by name in both directions, so
    // a sort by the wrong column shows.
    entry("a.jpg").Size = 5;
    entry("b.jpg").Size = 1;
    entry("c.jpg").Size = 3;
    EXPECT_EQ(headerMarks(), "<    ");

    // The list is already sorted by name, so a press on that header turns the direction round. A
    // press on another header starts ascending, as the sizes 1, 3, 5 show below.
    pressHeader(1, Qt::LeftButton);
    EXPECT_EQ(order(), "c.jpg b.jpg a.jpg");
    EXPECT_EQ(headerMarks(), ">    ");
    EXPECT_EQ(cell(1, 1), QStringLiteral("c.jpg"));
    pressHeader(1, Qt::LeftButton);
    EXPECT_EQ(order(), "a.jpg b.jpg c.jpg");
    EXPECT_EQ(headerMarks(), "<    ");
    pressHeader(2, Qt::LeftButton);
    EXPECT_EQ(order(), "b.jpg c.jpg a.jpg");
    EXPECT_EQ(headerMarks(), " <   ");
    EXPECT_EQ(grid().CellText(2, 0).toStdString(), "< Size (KB)");
    EXPECT_EQ(cell(2, 1), QStringLiteral("1"));

    // A right press sorts twice: it ends opposite to a left press.
    pressHeader(1, Qt::LeftButton);
    // Coming from column 1, the first of the two sorts is ascending and the second turns it round,
    // giving the sizes 5, 3, 1.
    pressHeader(2, Qt::RightButton);
    EXPECT_EQ(order(), "a.jpg c.jpg b.jpg");
    EXPECT_EQ(headerMarks(), " >   ");

    pressHeader(3, Qt::LeftButton);  // not a sort column
    EXPECT_EQ(order(), "a.jpg c.jpg b.jpg");
}

TEST_F(TFileGridTest, RightPressOnARowMakesItCurrentBeforeTheMenu) {
    scan("+++");
    setCurrentRow(1);
    const QRect third = grid().CellRect(1, 3);
    QTest::mousePress(grid().viewport(), Qt::RightButton, {}, third.center());
    EXPECT_EQ(grid().CurrentRow(), 3);
    EXPECT_EQ(list().CurrentEntry(), &entry("C.jpg"));
    // The press has opened the popup menu, which must not stay open after the test.
    window->PopupMenuFiles->hide();
}

TEST_F(TFileGridTest, DateColumnsFitIntoTheWidthOnlyWhenShown) {
    scan("+");
    const int shownWidth = grid().viewport()->width();
    const auto total = [this] {
        int sum = 0;
        for (int column = 0; column < TFileGrid::ColumnCount; ++column) sum += grid().columnWidth(column);
        return sum;
    };
    // Measured before the date columns are shown. At first the columns together are wider than the
    // view; showing the dates then takes width from the name column, though never below 100
    // pixels.
    const int nameWidth = grid().columnWidth(1);
    EXPECT_GT(total(), shownWidth);
    QTest::mouseClick(window->ButtonShowDates, Qt::LeftButton);
    EXPECT_TRUE(grid().ShowDateColumns());
    EXPECT_LT(grid().columnWidth(1), nameWidth);
    EXPECT_GE(grid().columnWidth(1), 100);
}

// "caf\xe9.jpg" and "caf\xe8.jpg" both show as "caf\uFFFD.jpg"; each row still
// stands for its own photo.
TEST_F(TFileGridTest, RowsOfNamesThatAreNotUtf8StandForTheirOwnEntries) {
    const std::string names[] = {"b.jpg", "caf\xe9.jpg", "caf\xe8.jpg"};
    for (const std::string& name : names) photo(name);
    generate();
    ASSERT_EQ(grid().RowCount(), 4);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TThumb& wanted = entry(name);
        const int row = list().IndexOf(wanted) + 1;
        EXPECT_EQ(grid().FindRow(name), row);

        // Starts from some other row, so the click has to change the current row to pass.
        setCurrentRow(row == 1 ? 2 : 1);
        const QRect rect = grid().CellRect(1, row);
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_EQ(grid().CurrentRow(), row);
        EXPECT_EQ(list().CurrentEntry(), &wanted);

        QTest::keyClick(&grid(), Qt::Key_Space);
        for (const std::string& other : names) EXPECT_EQ(entry(other).Active(), other != name) << other;
        // Switches the entry on again, because the next pass expects the other entries to be
        // active.
        QTest::keyClick(&grid(), Qt::Key_Space);
        EXPECT_TRUE(wanted.Active());

        setCurrentRow(row == 1 ? 2 : 1);
        grid().SelectEntryRow(wanted);
        EXPECT_EQ(grid().CurrentRow(), row);
        EXPECT_EQ(list().CurrentEntry(), &wanted);
    }
    // This is the text two of the rows display, written as valid UTF-8, but no photo has that
    // name. The search goes by the real bytes of the name and not by what is shown.
    EXPECT_EQ(grid().FindRow("caf\xEF\xBF\xBD.jpg"), -1);
}

}  // namespace
}  // namespace kavel
