// The graphics page over the real main window with two board tabs: each
// look chosen on the page shows on both boards while the dialog is open.
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSlider>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

#include "common/formchild.h"
#include "board/item/boardg.h"
#include "board/scene/scene.h"
#include "board/view/graphicsview.h"
#include "board/view/tabboard.h"
#include "common/modalanswer.h"
#include "prefs/frame/setupdlg.h"
#include "prefs/graphics/custompieceselectordlg.h"
#include "prefs/graphics/matselector.h"
#include "prefs/graphics/setupgraphicswidget.h"
#include "uikit/lib/prompts.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/widgets/clickablelabel.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

// Moves controls on the settings page and then judges the result by screenshots of the boards, so
// a setting counts as working when the drawn pixels follow it. SetUp opens a second tab and waits
// until both boards have a game before it builds the dialog. The tests reach controls by object
// name through child and chooseColour, take pictures with grabAll, and compare whole images or
// sample single squares with pixel and pixelsNear. A picture goes stale with the next change, so
// it has to be grabbed again after each step that is to be checked.
class GraphicsLiveTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        open();
        window->resize(1200, 900);
        window->show();
        part("actionNewTab")->trigger();
        // The second tab need not exist when trigger returns, so this polls for it. A failed
        // ASSERT in SetUp skips the test body, which keeps the tests from indexing a board that is
        // not there.
        ASSERT_TRUE(windowtest::waitFor([this] { return boards().size() == 2; }, 10000));
        for (TabBoard* tab : boards()) ASSERT_TRUE(windowtest::waitFor([tab] { return tab->scene()->getGame(); }));
        dialog = std::make_unique<SetupDlg>(window.get());
        dialog->show();
        page = dialog->findChild<SetupGraphicsWidget*>("graphicsPage");
        ASSERT_NE(page, nullptr);
        QCoreApplication::processEvents();
    }
    // The handler goes first, then the dialog, which was built on the window; left to the
    // destructor, it would outlive the base class clean-up. This also runs after a failed SetUp,
    // where resetting an empty pointer does nothing.
    void TearDown() override
    {
        prompts::setHandler({});
        dialog.reset();
        WindowFixture::TearDown();
    }

    QList<TabBoard*> boards()
    {
        QList<TabBoard*> list;
        // Pages that are not a TabBoard are skipped, so an index into this list is a board number
        // and not necessarily a tab index.
        for (int i = 0; i < part<QTabWidget>("tabWidget")->count(); ++i) {
            if (auto tab = qobject_cast<TabBoard*>(part<QTabWidget>("tabWidget")->widget(i))) list << tab;
        }
        return list;
    }

    // The board of the tab as the user sees it.
    QImage grab(TabBoard* tab)
    {
        // The tab becomes current and stays so. Pending events run before the picture is taken, so
        // that layout and repainting can catch up. The common RGB32 format lets two grabs be
        // compared by colour alone.
        part<QTabWidget>("tabWidget")->setCurrentWidget(tab);
        QCoreApplication::processEvents();
        return tab->graphicsView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QList<QImage> grabAll()
    {
        QList<QImage> images;
        for (TabBoard* tab : boards()) images << grab(tab);
        return images;
    }

    // The pixel of the tab's picture at a point of a square (offset from
    // its centre in board units).
    QRgb pixel(TabBoard* tab, const QImage& image, int square, QPointF offset = QPointF())
    {
        BoardG* board = tab->scene()->getBoardG();
        // The point goes from board units to the scene and then to the view, so offsets follow the
        // zoom. The image must be of the same tab at its present size, or the point lands on
        // another place.
        const QPointF inBoard = QPointF(board->posToPoint(square)) + offset;
        const QPoint at = tab->graphicsView()->mapFromScene(board->mapToScene(inBoard));
        return image.pixel(at);
    }
    // How many pixels of a square are near the colour.
    int pixelsNear(TabBoard* tab, const QImage& image, int square, QColor colour)
    {
        // Samples lie 20 board units apart and stay off the edges by about as much. With a cell
        // 800 units wide, dx and dy run from -380 to 360, which is 38 steps each way and 1444
        // samples. The result counts samples, and several may fall on one screen pixel.
        const int half = tab->scene()->getBoardG()->getCellWidth() / 2;
        int n = 0;
        for (int dy = -half + 20; dy < half - 20; dy += 20) {
            for (int dx = -half + 20; dx < half - 20; dx += 20) {
                const QColor c(pixel(tab, image, square, QPointF(dx, dy)));
                // Adds one when the three channel differences sum to less than 40. Against (255,
                // 0, 255), the colour (250, 10, 240) gives 5 + 10 + 15 = 30 and counts, while
                // (235, 20, 235) gives 60 and does not.
                n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                         std::abs(c.blue() - colour.blue()) <
                     40;
            }
        }
        return n;
    }

    // ASSERT_NE cannot be used in a function that returns a value, so a wrong name is reported by
    // EXPECT_NE and the null pointer is handed back.
    template <class T>
    T* child(const char* name)
    {
        T* found = page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void chooseColour(const char* swatch, QColor colour, QWidget* within = nullptr)
    {
        // The flag is shared with the callback, so it stays valid even if the callback runs after
        // this function has returned.
        auto seen = std::make_shared<bool>(false);
        // Registered before the click, because the check of the flag right after it expects the
        // colour dialog to have been answered by then.
        qvgtest::whenShown<QColorDialog>([seen, colour](QColorDialog* d) {
            *seen = true;
            d->setCurrentColor(colour);
            d->accept();
        });
        // findChild returns a single match for a name, so the caller passes the selector whose
        // swatch is meant when the name alone does not settle it.
        QWidget* root = within ? within : page;
        emit root->findChild<ClickableLabel*>(QString::fromLatin1(swatch))->clicked();
        EXPECT_TRUE(*seen);
    }

    // Squares count row by row from the black side, eight to a row: e8 is 0 * 8 + 4 = 4, e4 is 4 *
    // 8 + 4 = 36 and e1 is 7 * 8 + 4 = 60.
    static constexpr int e4 = 36;   // an empty white square
    static constexpr int e1 = 60;   // the white king
    static constexpr int e8 = 4;    // the black king

    std::unique_ptr<SetupDlg> dialog;
    SetupGraphicsWidget* page = nullptr;
};

TEST_F(GraphicsLiveTest, BoardLooksShowOnBothBoards)
{
    QList<QImage> before = grabAll();
    ASSERT_EQ(before.size(), 2);
    // Compares with the pictures of the previous step and then replaces them, so each call sees
    // just the latest change.
    auto changedOnBoth = [this](QList<QImage>& last) {
        const QList<QImage> now = grabAll();
        bool both = now.size() == 2 && now[0] != last[0] && now[1] != last[1];
        last = now;
        return both;
    };

    child<QSlider>("boardOpacitySlider")->setValue(40);
    EXPECT_TRUE(changedOnBoth(before)) << "opacity";
    child<QSlider>("boardOpacitySlider")->setValue(100);
    // Called for its side effect: it takes the full-opacity pictures as the new base, so the next
    // difference comes from the coordinates.
    changedOnBoth(before);

    child<QComboBox>("coordinateComboBox")->setCurrentIndex(3);   // "Outside around"
    EXPECT_TRUE(changedOnBoth(before)) << "coordinates";

    child<QCheckBox>("showBoardBaseCheckBox")->setChecked(true);
    EXPECT_TRUE(changedOnBoth(before)) << "board base";

    // White cells of one plain colour: that square takes it.
    child<MatSelector>("whiteCellSelectorWidget")->findChild<QComboBox*>("comboBox")->setCurrentIndex(1);
    chooseColour("matLabel", QColor(0, 200, 0), child<MatSelector>("whiteCellSelectorWidget"));
    before = grabAll();
    for (int i = 0; i < 2; ++i) {
        // A point towards the corner and the centre must both have the exact colour, which shows a
        // plain fill. The opacity is back at 100 by now.
        EXPECT_EQ(QColor(pixel(boards()[i], before[i], e4, QPointF(-300, -300))), QColor(0, 200, 0)) << i;
        EXPECT_EQ(QColor(pixel(boards()[i], before[i], e4)), QColor(0, 200, 0)) << i;
    }
}

TEST_F(GraphicsLiveTest, PieceStylesAndTheirColoursShowOnBothBoards)
{
    // The style is looked up by its stored value, so the test does not depend on the order of the
    // entries.
    child<QComboBox>("chessPieceStyleComboBox")->setCurrentIndex(child<QComboBox>("chessPieceStyleComboBox")->findData(0));
    chooseColour("whitePieceColorLabel", QColor(255, 0, 255));
    QList<QImage> images = grabAll();
    for (int i = 0; i < 2; ++i) {
        // A small lower bound is enough, since a piece covers part of its square. The black king
        // must have none of the colour, which shows that it reached the white pieces alone.
        EXPECT_GT(pixelsNear(boards()[i], images[i], e1, QColor(255, 0, 255)), 5) << i;
        EXPECT_EQ(pixelsNear(boards()[i], images[i], e8, QColor(255, 0, 255)), 0) << i;
    }
    // The SVG set draws its own colours.
    child<QComboBox>("chessPieceStyleComboBox")->setCurrentIndex(child<QComboBox>("chessPieceStyleComboBox")->findData(14));
    images = grabAll();
    // The magenta is still the chosen white colour here, so finding none of it shows that this set
    // ignores the choice.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(pixelsNear(boards()[i], images[i], e1, QColor(255, 0, 255)), 0) << i;
}

TEST_F(GraphicsLiveTest, CustomPiecesFromOneSvgFileShowOnBothBoards)
{
    const QString svg = QString::fromStdString(dir.file("kings.svg"));
    {
        // The block ends the file's life, which closes and flushes it before the dialog reads it.
        QFile file(svg);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Both rectangles fill the whole picture, so the centre of a king's square is pure red for
        // K and pure blue for k.
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                   "<rect id=\"K\" width=\"100\" height=\"100\" fill=\"#ff0000\"/>"
                   "<rect id=\"k\" width=\"100\" height=\"100\" fill=\"#0000ff\"/></svg>");
    }
    child<QComboBox>("chessPieceStyleComboBox")->setCurrentIndex(child<QComboBox>("chessPieceStyleComboBox")->findData(22));
    // Runs during the click on the button below and answers 0 to other prompts as well. setText
    // does not count as editing by the user, so the finished signal is emitted by hand.
    prompts::setHandler([svg](const prompts::Prompt& p) {
        auto custom = qobject_cast<CustomPieceSelectorDlg*>(p.dialog);
        if (!custom) return 0;
        auto box = custom->findChild<PathEditWidget*>("pathEditWidget");
        qvgtest::formChild<QLineEdit>(*box, "lineEdit")->setText(svg);
        emit box->signalEditingFinished();
        custom->findChild<QRadioButton*>("svgRadioButton")->click();
        return 0;
    });
    child<QToolButton>("customPieceBtn")->click();
    EXPECT_TRUE(settings->piece_custom_svg_mode);
    const QList<QImage> images = grabAll();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(QColor(pixel(boards()[i], images[i], e1)), QColor(255, 0, 0)) << i;
        EXPECT_EQ(QColor(pixel(boards()[i], images[i], e8)), QColor(0, 0, 255)) << i;
    }
}

}  // namespace
