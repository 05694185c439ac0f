// The wrapping layout of the active-games grid.
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "common/guiapp.h"
#include "uikit/layout/flowlayout.h"

namespace {

// Lays out fixed-size spacers, so the expected rectangles can be worked out by hand and do not
// depend on fonts or widget styles.
class FlowLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { qvgtest::ensureGuiApp(); }

    // Fixed in both directions, so the layout has no reason to stretch it. The caller gives the
    // item away with addItem and does not delete it.
    static QSpacerItem* box(int width, int height)
    {
        return new QSpacerItem(width, height, QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
};

TEST_F(FlowLayoutTest, AnEmptyLayoutIsAsHighAsItsMargins)
{
    for (int margin : {0, 3, 7}) {
        FlowLayout layout(margin, 0, 0);
        // Without items there is no row, so the width plays no part: margin 3 gives 6 at any of
        // the widths, even 0.
        for (int width : {0, 50, 1000}) EXPECT_EQ(layout.heightForWidth(width), 2 * margin) << margin << " " << width;
        // A default QSize is -1 by -1, and the expected size is that plus both margins: margin 3
        // gives 5 by 5, margin 0 gives -1 by -1.
        EXPECT_EQ(layout.minimumSize(), QSize(2 * margin - 1, 2 * margin - 1));
        EXPECT_EQ(layout.sizeHint(), layout.minimumSize());
    }
}

TEST_F(FlowLayoutTest, ThreeItemsWrapIntoTwoRows)
{
    FlowLayout layout(0, 0, 0);
    QSpacerItem* items[3] = {box(100, 50), box(100, 50), box(100, 50)};
    for (QSpacerItem* item : items) layout.addItem(item);
    EXPECT_EQ(layout.count(), 3);
    // Two boxes take 200 pixels and a third would need 300, so there are two rows of 50.
    EXPECT_EQ(layout.heightForWidth(250), 100);
    // The right edge is the last pixel inside: 300 pixels hold two, 301 three.
    EXPECT_EQ(layout.heightForWidth(300), 100);
    EXPECT_EQ(layout.heightForWidth(301), 50);
    // One box to a row, so three rows of 50.
    EXPECT_EQ(layout.heightForWidth(100), 150);

    // heightForWidth only measures; setGeometry is what places the items. The third box starts
    // again at x 0, below the first row of 50.
    layout.setGeometry(QRect(0, 0, 250, 100));
    EXPECT_EQ(items[0]->geometry(), QRect(0, 0, 100, 50));
    EXPECT_EQ(items[1]->geometry(), QRect(100, 0, 100, 50));
    EXPECT_EQ(items[2]->geometry(), QRect(0, 50, 100, 50));
    EXPECT_TRUE(layout.hasHeightForWidth());
    EXPECT_EQ(layout.expandingDirections(), Qt::Horizontal);
}

TEST_F(FlowLayoutTest, MarginsAndSpacingsShiftTheItems)
{
    // The arguments are the margin 5, the horizontal gap 4 and the vertical gap 3.
    FlowLayout layout(5, 4, 3);
    QSpacerItem* a = box(60, 20);
    QSpacerItem* b = box(60, 30);
    QSpacerItem* c = box(60, 20);
    layout.addItem(a);
    layout.addItem(b);
    layout.addItem(c);
    // Inner width 130: two items and one gap fit, the third wraps.
    layout.setGeometry(QRect(10, 10, 140, 200));
    EXPECT_EQ(a->geometry(), QRect(15, 15, 60, 20));
    // 10 for the rectangle, 5 for the margin, 60 for the first item and 4 for the gap make 79.
    EXPECT_EQ(b->geometry(), QRect(79, 15, 60, 30));
    // The row is as high as its tallest item, b with 30: 15 + 30 + 3 = 48.
    EXPECT_EQ(c->geometry(), QRect(15, 48, 60, 20));
    EXPECT_EQ(layout.heightForWidth(140), 5 + 30 + 3 + 20 + 5);
    // The minimum is the largest width and the largest height among the items plus both margins,
    // not a sum over the items.
    EXPECT_EQ(layout.minimumSize(), QSize(60 + 10, 30 + 10));
}

TEST_F(FlowLayoutTest, AWideItemStaysAloneAndKeepsItsSize)
{
    FlowLayout layout(0, 0, 0);
    QSpacerItem* small = box(50, 10);
    QSpacerItem* wide = box(400, 20);
    QSpacerItem* after = box(50, 10);
    layout.addItem(small);
    layout.addItem(wide);
    layout.addItem(after);
    layout.setGeometry(QRect(0, 0, 200, 100));
    EXPECT_EQ(small->geometry(), QRect(0, 0, 50, 10));
    // 50 + 400 does not fit in 200, so the wide item opens a new row at y 10. It fills that row,
    // and the next item goes to y 10 + 20 = 30.
    EXPECT_EQ(wide->geometry(), QRect(0, 10, 400, 20));
    EXPECT_EQ(after->geometry(), QRect(0, 30, 50, 10));

    FlowLayout first(0, 0, 0);
    QSpacerItem* only = box(400, 20);
    first.addItem(only);
    // An item too wide for the layout must not leave a blank row above it when it comes first.
    EXPECT_EQ(first.heightForWidth(100), 20);
    first.setGeometry(QRect(0, 0, 100, 100));
    EXPECT_EQ(only->geometry(), QRect(0, 0, 400, 20));
}

TEST_F(FlowLayoutTest, IndexesOutOfRangeGiveNothing)
{
    FlowLayout layout(0, 0, 0);
    layout.addItem(box(10, 10));
    layout.addItem(box(10, 10));
    // Below the first index, equal to the count, and well past it. A refused takeAt must leave
    // both items in place.
    for (int index : {-1, 2, 5}) {
        EXPECT_EQ(layout.itemAt(index), nullptr);
        EXPECT_EQ(layout.takeAt(index), nullptr);
    }
    EXPECT_EQ(layout.count(), 2);
    QLayoutItem* taken = layout.takeAt(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(layout.count(), 1);
    // takeAt passes ownership to the caller; the item still inside remains the layout's.
    delete taken;
}

TEST_F(FlowLayoutTest, WidgetsAreAddedAndRemoved)
{
    QWidget host;
    // Passing the host installs the layout on it, so the host deletes the layout and no delete is
    // needed here.
    auto* layout = new FlowLayout(&host, 0, 0, 0);
    EXPECT_EQ(host.layout(), layout);
    auto* one = new QWidget;
    auto* two = new QWidget;
    layout->addWidget(one);
    layout->addWidget(two);
    EXPECT_EQ(one->parentWidget(), &host);
    EXPECT_EQ(layout->count(), 2);
    // Takes out the layout's item but not the widget itself, which remains a child of host until
    // it is deleted below.
    layout->removeWidget(one);
    EXPECT_EQ(layout->count(), 1);
    EXPECT_EQ(layout->itemAt(0)->widget(), two);
    EXPECT_EQ(layout->margin(), 0);
    EXPECT_EQ(layout->spacing(), 0);
    delete one;
}

TEST_F(FlowLayoutTest, WithoutParentTheGapIsTheStylesButtonSpacing)
{
    // -1 means the gap is not set. Without a parent to ask, the getters return -1 as well, and the
    // gap is settled while placing the items.
    FlowLayout layout(0, -1, -1);
    EXPECT_EQ(layout.horizontalSpacing(), -1);
    EXPECT_EQ(layout.verticalSpacing(), -1);
    QSpacerItem* a = box(40, 10);
    QSpacerItem* b = box(40, 10);
    layout.addItem(a);
    layout.addItem(b);
    // The style's distance between two push buttons side by side; b must start that far after a's
    // 40 pixels.
    const int gap = QApplication::style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
    layout.setGeometry(QRect(0, 0, 500, 50));
    EXPECT_EQ(b->geometry().x(), 40 + gap);

    // Under a widget the gap is that widget's style metric.
    QWidget host;
    auto* owned = new FlowLayout(&host, 0, -1, -1);
    EXPECT_EQ(owned->horizontalSpacing(), host.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &host));
    EXPECT_EQ(owned->verticalSpacing(), host.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &host));

    // Inside another layout it is that layout's spacing.
    QWidget outer;
    auto* column = new QVBoxLayout(&outer);
    column->setSpacing(9);
    auto* inner = new FlowLayout(-1, -1, -1);
    // This makes column the parent of inner, which is why the 9 set above is found. Before this
    // call inner has no parent to ask.
    column->addLayout(inner);
    EXPECT_EQ(inner->horizontalSpacing(), 9);
}

}  // namespace
