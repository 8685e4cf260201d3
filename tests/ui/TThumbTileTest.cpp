/*
 * Checks the thumbnail column inside a whole window: where tiles are placed, how they are painted,
 * and how clicks, the grid's current row and the hide switch act on them. A test calls photo for
 * its pictures and then generate, and only afterwards asks for entries or tiles by name. Positions
 * come in two systems, the column's own for layout and the viewport's for painting and clicking.
 * Grid rows count from 1, so row 2 is B.jpg.
 */
#include "ui/TThumbTile.h"

#include <QCheckBox>
#include <QImage>
#include <QTest>

#include "support/PhotoFiles.h"
#include "ui/TFileGrid.h"
#include "ui/TThumbColumn.h"
#include "ui/TTileCache.h"
#include "ui/WindowFixture.h"

namespace kavel {
namespace {

using test::WindowFixture;

class TThumbTileTest : public WindowFixture {
protected:
    // The tile's place in the column; null when it is hidden.
    QRect tile(const std::string& name) { return window->ThumbColumn->TileRect(entry(name)); }
    // Throws on a null rectangle, whose centre would lie near the viewport's corner, so that a
    // click cannot quietly land somewhere other than on the tile.
    QRect shownTile(const std::string& name) {
        const QRect shown = window->ThumbColumn->TileInView(entry(name));
        if (shown.isNull()) throw std::runtime_error("no tile shown for " + name);
        return shown;
    }
    // Grabbing paints the area anew, and pixel (0, 0) of the result is the tile's own corner,
    // however far the column is scrolled.
    QImage painted(const std::string& name) { return window->ThumbColumn->viewport()->grab(shownTile(name)).toImage(); }
    void click(const std::string& name, Qt::MouseButton button) {
        QTest::mouseClick(window->ThumbColumn->viewport(), button, {}, shownTile(name).center());
    }
    QColor colour(QPalette::ColorRole role) { return window->ThumbColumn->palette().color(role); }
};

TEST_F(TThumbTileTest, TilesStackAtTheFittedSizeFiveInFromTheLeft) {
    photo("A.jpg", 1000, 750);
    photo("B.jpg", 300, 200);
    generate();
    // Both pictures are fitted to a width of 150: 750 * 150 / 1000 = 112.5, rounded to 113, and
    // 200 * 150 / 300 = 100. B.jpg then starts at 5 + 113 + 5 = 123.
    EXPECT_EQ(tile("A.jpg"), QRect(5, 5, 150, 113));
    EXPECT_EQ(tile("B.jpg"), QRect(5, 5 + 113 + 5, 150, 100));
    EXPECT_FALSE(tile("B.jpg").isNull());
}

TEST_F(TThumbTileTest, TheColumnPaintsItsTilesWithoutAWidgetPerEntry) {
    photo("A.jpg");
    photo("B.jpg");
    photo("C.jpg");
    generate();
    EXPECT_TRUE(window->ThumbColumn->viewport()->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(painted("C.jpg").size(), QSize(150, 100));
}

TEST_F(TThumbTileTest, DecodedTilesAreKeptUpToTheCapacityAndNeverOutliveTheirPreview) {
    photo("A.jpg");
    photo("B.jpg");
    photo("C.jpg");
    generate();
    TTileCache cache(2);
    const QImage first = cache.ImageOf(entry("A.jpg"));
    EXPECT_EQ(first.size(), QSize(150, 100));
    cache.ImageOf(entry("B.jpg"));
    cache.ImageOf(entry("C.jpg"));
    EXPECT_EQ(cache.Count(), 2u);
    // A reload makes a new preview, decoded anew.
    test::writePhoto(photos.file("A.jpg"), 300, 100);
    entry("A.jpg").Reload();
    // The rewritten file fits to 150 x 50, so the height tells it from the earlier picture of 150
    // x 100.
    EXPECT_EQ(cache.ImageOf(entry("A.jpg")).size(), QSize(150, 50));
}

TEST_F(TThumbTileTest, CurrentTileHasAThreePixelHighlightFrame) {
    photo("A.jpg");
    photo("B.jpg");
    generate();
    ASSERT_EQ(list().CurrentEntry(), &entry("A.jpg"));
    const QColor highlight = colour(QPalette::Highlight);
    const QImage current = painted("A.jpg");
    // The tile spans 0 to 149 by 0 to 99, so 2, 147 and 97 are the innermost frame pixels at the
    // left or top, right and bottom. At 3 the picture begins.
    for (const QPoint at : {QPoint(0, 0), QPoint(2, 2), QPoint(149, 99), QPoint(147, 50), QPoint(75, 97)})
        EXPECT_EQ(current.pixel(at), highlight.rgb()) << at.x() << "," << at.y();
    EXPECT_NE(current.pixel(3, 50), highlight.rgb());

    // Another current entry repaints both.
    window->FileGrid->SetCurrentRow(2);
    EXPECT_NE(painted("A.jpg").pixel(2, 2), highlight.rgb());
    EXPECT_EQ(painted("A.jpg").pixel(0, 0), colour(QPalette::WindowText).rgb());
    EXPECT_EQ(painted("A.jpg").pixel(149, 99), colour(QPalette::Button).rgb());
    EXPECT_EQ(painted("B.jpg").pixel(2, 2), highlight.rgb());
}

TEST_F(TThumbTileTest, InactiveTileIsGreyedOnEverySecondRowAndCrossedInMaroon) {
    photo("A.jpg", 1000, 750);
    photo("B.jpg");
    generate();
    // Making B.jpg current takes the highlight frame off A.jpg before the first grab, so the two
    // grabs differ only by the active state.
    window->FileGrid->SetCurrentRow(2);
    const QImage before = painted("A.jpg");
    entry("A.jpg").SetActive(false);
    const QImage after = painted("A.jpg");
    const QRgb grey = colour(QPalette::Mid).rgb();
    // Away from the cross and the frame: even rows grey, odd rows keep the picture.
    for (const int y : {2, 40, 60, 110}) EXPECT_EQ(after.pixel(110, y), grey) << y;
    for (const int y : {41, 61, 111}) EXPECT_EQ(after.pixel(110, y), before.pixel(110, y)) << y;
    // The diagonals through the middle of a 150 x 113 picture.
    const QRgb maroon = qRgb(128, 0, 0);
    // At x = 75 the falling diagonal is at 75 * 113 / 150 = 56.5, and at x = 20 near 15; the
    // rising one mirrors that at x = 130. At x = 110, used above, they pass near rows 83 and 30,
    // clear of the sampled rows.
    EXPECT_EQ(after.pixel(75, 56), maroon);
    EXPECT_EQ(after.pixel(20, 15), maroon);
    EXPECT_EQ(after.pixel(130, 15), maroon);
}

TEST_F(TThumbTileTest, RightClickTogglesTheEntryAndItsRow) {
    photo("A.jpg");
    photo("B.jpg");
    generate();
    click("B.jpg", Qt::RightButton);
    EXPECT_FALSE(entry("B.jpg").Active());
    EXPECT_EQ(gridStates(), "+-");
    click("B.jpg", Qt::RightButton);
    EXPECT_TRUE(entry("B.jpg").Active());
    EXPECT_EQ(gridStates(), "++");
}

TEST_F(TThumbTileTest, LeftClickSelectsTheRowOnTheFileListTab) {
    photo("A.jpg");
    photo("B.jpg");
    generate();
    window->PageControl->setCurrentWidget(window->TabSheetHTML);
    click("B.jpg", Qt::LeftButton);
    EXPECT_EQ(window->PageControl->currentWidget(), window->TabSheetFileList);
    EXPECT_EQ(window->FileGrid->CurrentRow(), 2);
    EXPECT_EQ(list().CurrentEntry(), &entry("B.jpg"));
}

TEST_F(TThumbTileTest, HideInactiveTakesTheTilesOutAndClosesTheGap) {
    photo("A.jpg");
    photo("B.jpg");
    photo("C.jpg");
    generate();
    entry("B.jpg").SetActive(false);
    QTest::keyClick(window.get(), Qt::Key_F3);
    EXPECT_TRUE(window->ActionHideinactive->isChecked());
    EXPECT_TRUE(window->CheckBoxHideInactive->isChecked());
    EXPECT_TRUE(tile("B.jpg").isNull());
    // Each tile here takes 100 plus a gap of 5, so C.jpg moves up from 215 to 110.
    EXPECT_EQ(tile("C.jpg").y(), 5 + 100 + 5);

    // Switching another entry off while hidden closes the gap at once.
    entry("A.jpg").SetActive(false);
    EXPECT_TRUE(tile("A.jpg").isNull());
    EXPECT_EQ(tile("C.jpg").y(), 5);

    // The column's switch drives the action too.
    QTest::mouseClick(window->CheckBoxHideInactive, Qt::LeftButton);
    EXPECT_FALSE(window->ActionHideinactive->isChecked());
    EXPECT_FALSE(tile("A.jpg").isNull());
    // Hiding is switched on again so that the scan below has something to reset.
    QTest::mouseClick(window->CheckBoxHideInactive, Qt::LeftButton);
    EXPECT_TRUE(window->ActionHideinactive->isChecked());

    // A new scan shows every tile and the switch off.
    boxes.Answer(QMessageBox::Yes);
    generate();
    EXPECT_FALSE(window->ActionHideinactive->isChecked());
    EXPECT_FALSE(window->CheckBoxHideInactive->isChecked());
    EXPECT_FALSE(tile("B.jpg").isNull());
}

TEST_F(TThumbTileTest, MakingAnEntryCurrentScrollsItsTileIntoView) {
    for (const char* name : {"A.jpg", "B.jpg", "C.jpg", "D.jpg", "E.jpg", "F.jpg", "G.jpg", "H.jpg"}) photo(name);
    generate();
    // H.jpg starts at 5 + 7 * 105 = 740 in the column and ends at 839, so a viewport shorter than
    // that has to scroll. shownTile gives viewport coordinates, which is why its result can be
    // compared with a rectangle starting at (0, 0).
    window->FileGrid->SetCurrentRow(8);
    const QRect shown(QPoint(0, 0), window->ThumbColumn->viewport()->size());
    const QRect placed = shownTile("H.jpg");
    EXPECT_TRUE(shown.contains(placed)) << placed.top() << " " << placed.bottom();
}

}  // namespace
}  // namespace kavel
