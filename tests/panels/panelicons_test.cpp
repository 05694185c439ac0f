// The panels' own pictures where the icon theme has no fitting name: the
// lookup gives our drawing for them, and the buttons that use them show it.
#include <QToolButton>

#include "common/formchild.h"
#include "common/settingsfixture.h"
#include "panels/eval/evaltablewidget.h"
#include "uikit/icons/iconlookup.h"

namespace {

using PanelIcons = qvgtest::SettingsFixture;

TEST_F(PanelIcons, OwnDrawingsForNamesTheThemeLacks)
{
    const struct {
        const char* resource;
        const char* own;
    } rows[] = {
        {":/board@2x.png", "qvg-board"},
        {":/analysis@2x.png", "qvg-analysis"},
        {":/add2book@2x.png", "add-to-book"},
        {":/variation.png", "qvg-variation"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.resource);
        EXPECT_EQ(IconLookup::freedesktopName(row.resource), QString(row.own));
        const QIcon own(IconLookup::ownIconPath(row.own));
        // A QIcon made from an unreadable path is still not null, so only a rendered pixmap proves
        // that the drawing loads.
        EXPECT_FALSE(own.pixmap(16).isNull());
        EXPECT_FALSE(own.pixmap(64).isNull());
        const QIcon looked = IconLookup::icon(row.resource);
        ASSERT_FALSE(looked.isNull());
        // QIcon has no equality operator, so both are rendered at one size and compared as images.
        EXPECT_EQ(looked.pixmap(32).toImage(), own.pixmap(32).toImage()) << "the theme has no such name";
    }
}

TEST_F(PanelIcons, PvBoardButtonShowsTheBoardDrawing)
{
    EvalTableWidget table(false);
    // An assertion, because the lines below dereference the button.
    ASSERT_NE(qvgtest::formChild<QToolButton>(table, "pvBoardBtn"), nullptr);
    EXPECT_FALSE(qvgtest::formChild<QToolButton>(table, "pvBoardBtn")->icon().isNull());
    EXPECT_EQ(qvgtest::formChild<QToolButton>(table, "pvBoardBtn")->icon().pixmap(16).toImage(),
              QIcon(IconLookup::ownIconPath("qvg-board")).pixmap(16).toImage());
}

}  // namespace
