// The custom piece images dialog: the twelve slots in slot order, their
// starting folder, dropped files, the mode switch, the one-file previews
// and event 62 only while the style is "Custom".
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "common/formchild.h"
#include "board/item/boardg.h"
#include "board/pieces/pieceg.h"
#include "common/settingsfixture.h"
#include "graphics_helpers.h"
#include "prefs/graphics/custompieceselectordlg.h"
#include "prefs/graphics/custompieceselectorwidget.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/widgets/clickablelabel.h"

namespace {

using namespace graphicstest;

// Works the dialog through its child controls and compares what lands in settings, how far
// settings->count has moved and which events EventLog caught since its last take(). The dialog
// fills its controls from settings while it is built, so paths and mode are set before that. The
// log and the save count are usually taken afterwards, so that they cover just the action under
// test. The pictures are plain fills, which lets one pixel tell which file was drawn: here the
// white king is red and the black king blue.
const char* const twoKingsSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
    "<rect id=\"K\" x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"#ff0000\"/>"
    "<rect id=\"k\" x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"#0000ff\"/></svg>";
// Names its element "WhiteKing" where the file above uses "K"; both forms must be found. It has no
// black king, which makes it a test of the fallback too.
const char* const whiteKingOnlySvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
    "<rect id=\"WhiteKing\" x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"#00ff00\"/></svg>";

class CustomPiecesTest : public qvgtest::SettingsFixture {
protected:
    QString writeFile(const char* name, const QByteArray& bytes)
    {
        const QString path = QString::fromStdString(dir.file(name));
        QFile file(path);
        // A non-fatal check, because the ASSERT macros return without a value and so cannot be
        // used in a function that returns a path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when it goes out of scope at the return, so the caller can load it
        // straight away.
        file.write(bytes);
        return path;
    }
    QString writePicture(const char* name, QColor colour)
    {
        // The image format follows from the suffix of the name.
        const QString path = QString::fromStdString(dir.file(name));
        QImage image(10, 10, QImage::Format_ARGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    static CustomPieceSelectorWidget* slot(CustomPieceSelectorDlg& dlg, int index)
    {
        // Slots carry the object names slot0 to slot11. An unknown index gives a null pointer.
        return dlg.findChild<CustomPieceSelectorWidget*>(QString("slot%1").arg(index));
    }
    // Types the path into a path box and finishes the edit.
    static void editPath(PathEditWidget* box, const QString& path)
    {
        // setText does not count as finishing an edit, so the signal the dialog acts on has to be
        // sent by hand.
        qvgtest::formChild<QLineEdit>(*box, "lineEdit")->setText(path);
        emit box->signalEditingFinished();
    }
    static QImage previewAt(CustomPieceSelectorDlg& dlg, const char* row, int column)
    {
        auto layout = dlg.findChild<QHBoxLayout*>(row);
        // A missing row or column gives a null image, so the comparison fails instead of crashing.
        if (!layout || !layout->itemAt(column)) return QImage();
        return labelImage(qobject_cast<QLabel*>(layout->itemAt(column)->widget()));
    }
};

TEST_F(CustomPiecesTest, BuildingFillsTheSlotsSilently)
{
    // A list shorter than twelve is allowed: slot 1 gets the path and slot 11 stays empty. The
    // file does not exist, yet its path is still shown.
    settings->piece_custom_paths = QStringList{"", "/nowhere/q.png"};
    settings->piece_custom_svg_mode = true;
    EventLog log;
    // Taken before the dialog is built, so a save caused merely by filling the controls would be
    // noticed.
    const int saves = settings->count;
    CustomPieceSelectorDlg dlg(nullptr);
    EXPECT_EQ(settings->count, saves);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(dlg.windowTitle(), "Custom pieces");
    EXPECT_TRUE(dlg.findChild<QRadioButton*>("svgRadioButton")->isChecked());
    EXPECT_FALSE(dlg.findChild<QRadioButton*>("imgPerFileRadioButton")->isChecked());
    for (int i = 0; i < 12; ++i) ASSERT_NE(slot(dlg, i), nullptr) << i;
    EXPECT_EQ(slot(dlg, 1)->getPath(), "/nowhere/q.png");
    EXPECT_EQ(slot(dlg, 1)->getSide(), quorvel::Side::black);
    EXPECT_EQ(slot(dlg, 6)->getSide(), quorvel::Side::white);
    EXPECT_TRUE(slot(dlg, 11)->getPath().isEmpty());
    QStringList letters;
    for (QLabel* label : dlg.findChildren<QLabel*>()) {
        // Picks out the piece letters by their shape, two characters ending in a colon. Six are
        // found for twelve slots, so a letter serves both colours.
        if (label->text().endsWith(':') && label->text().size() == 2) letters << label->text();
    }
    EXPECT_EQ(letters, QStringList({"K:", "Q:", "R:", "B:", "N:", "P:"}));
    // A white slot shows its picture on the right, a black one on the left.
    EXPECT_TRUE(slot(dlg, 6)->findChild<ClickableLabel*>("leftImgLabel")->isHidden());
    // isHidden reports the label's own state and therefore works on a dialog that is not shown.
    EXPECT_FALSE(slot(dlg, 6)->findChild<ClickableLabel*>("rightImgLabel")->isHidden());
    EXPECT_FALSE(slot(dlg, 0)->findChild<ClickableLabel*>("leftImgLabel")->isHidden());
    EXPECT_TRUE(slot(dlg, 0)->findChild<ClickableLabel*>("rightImgLabel")->isHidden());
}

TEST_F(CustomPiecesTest, ASlotChangeWritesTwelveEntriesAndTheStartingFolder)
{
    settings->piece_style = 14;
    // Three entries are stored, and the first change writes the list back padded to twelve. Slot 9
    // receives the new path while slots 0 to 2 keep theirs.
    settings->piece_custom_paths = QStringList{"a", "b", "c"};
    CustomPieceSelectorDlg dlg(nullptr);
    EventLog log;
    const int saves = settings->count;
    // A folder of its own makes the new starting folder differ from the test directory.
    QDir(QString::fromStdString(dir.path())).mkdir("set");
    const QString bishop = QString::fromStdString(dir.file("set/wb.svg"));
    {
        QFile file(bishop);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(twoKingsSvg);
    }
    editPath(slot(dlg, 9)->findChild<PathEditWidget*>("pathEditWidget"), bishop);
    EXPECT_EQ(settings->count, saves + 1);
    EXPECT_TRUE(log.take().empty());   // the style is not "Custom"
    QStringList expected{"a", "b", "c", "", "", "", "", "", "", bishop, "", ""};
    EXPECT_EQ(settings->piece_custom_paths, expected);
    // An SVG slot shows the file's picture.
    EXPECT_FALSE(labelImage(slot(dlg, 9)->findChild<ClickableLabel*>("rightImgLabel")).isNull());
    // One choice moves the starting folder of all twelve path boxes, not just that of the slot
    // that changed.
    const QString folder = QFileInfo(bishop).absolutePath();
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(slot(dlg, i)->findChild<PathEditWidget*>("pathEditWidget")->defaultDirectory, folder) << i;
    }
    // A fresh reader finds the same twelve.
    ini()->sync();
    QSettings file(iniPath, QSettings::IniFormat);
    EXPECT_EQ(file.value("theme--1/piece_custom_paths").toStringList(), expected);
}

TEST_F(CustomPiecesTest, ThreeDroppedFilesApplyInTurn)
{
    settings->piece_style = 22;
    CustomPieceSelectorDlg dlg(nullptr);
    EventLog log;
    const int saves = settings->count;
    const QStringList files{writePicture("1.png", Qt::red), writePicture("2.png", Qt::green),
                            writePicture("3.png", Qt::blue)};
    auto picture = slot(dlg, 3)->findChild<ClickableLabel*>("leftImgLabel");
    // Three files land on one slot. Each is applied like a separate choice, hence three saves and
    // three events, and the last one, the blue picture, remains.
    dropFiles(picture, localUrls(files));
    EXPECT_EQ(settings->count, saves + 3);
    EXPECT_EQ(log.take(), std::vector<int>({62, 62, 62}));
    EXPECT_EQ(slot(dlg, 3)->getPath(), files.last());
    EXPECT_EQ(settings->piece_custom_paths.value(3), files.last());
    EXPECT_EQ(labelImage(picture).pixel(5, 5), qRgb(0, 0, 255));
}

TEST_F(CustomPiecesTest, TheModeIsSavedAndAnnouncedOnlyForTheCustomStyle)
{
    settings->piece_style = 14;
    CustomPieceSelectorDlg dlg(nullptr);
    EventLog log;
    auto svg = dlg.findChild<QRadioButton*>("svgRadioButton");
    auto perFile = dlg.findChild<QRadioButton*>("imgPerFileRadioButton");
    int saves = settings->count;
    // A click switches one radio button on and the other off, yet this must count as a single
    // save.
    svg->click();
    EXPECT_TRUE(settings->piece_custom_svg_mode);
    EXPECT_EQ(settings->count, saves + 1);
    EXPECT_TRUE(log.take().empty());
    // Changed while the dialog is open: the style is looked up when the mode changes, not
    // remembered from when the dialog was built.
    settings->piece_style = 22;
    // Counted afresh, so that setting the style above cannot blur the check for one save.
    saves = settings->count;
    perFile->click();
    EXPECT_FALSE(settings->piece_custom_svg_mode);
    EXPECT_EQ(settings->count, saves + 1);
    EXPECT_EQ(log.take(), std::vector<int>{62});
}

TEST_F(CustomPiecesTest, OneSvgFileDrawsTheKingsItHolds)
{
    settings->piece_style = 22;
    settings->piece_custom_svg_mode = false;   // the previews show the one file anyway
    CustomPieceSelectorDlg dlg(nullptr);
    EventLog log;
    // A piece the file lacks shows the project's own, as on the boards.
    auto own = [](int type, quorvel::Side side) {
        return asArgb(PieceG::createPiecePixmapFullParams(quorvel::ChessVariant::standard, quorvel::Piece(type, side),
                                                          14, 0, 100, false, BoardG::getFixedCellWidth(), boardPurposeMain)
                          .scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    };
    // No file yet: every preview is the project's piece, none the placeholder.
    EXPECT_EQ(previewAt(dlg, "svgWhiteHorizontalLayout", 0), own(quorvel::KING, quorvel::Side::white));
    // Columns run king, queen, rook, bishop, knight, pawn, so 0 and 5 are the two ends of a row.
    EXPECT_EQ(previewAt(dlg, "svgBlackHorizontalLayout", 5), own(quorvel::PAWN, quorvel::Side::black));
    EXPECT_NE(previewAt(dlg, "svgWhiteHorizontalLayout", 0), placeholderPiece(50));

    // The slots hold path boxes of the same name. findChild prefers the match closest to the
    // dialog in the object tree, which is the box for the single file.
    auto box = dlg.findChild<PathEditWidget*>("pathEditWidget");
    const int saves = settings->count;
    const QString both = writeFile("both.svg", twoKingsSvg);
    editPath(box, both);
    EXPECT_EQ(settings->piece_custom_svg_path, both);
    // Twelve previews are redrawn, but the path is saved once and announced once.
    EXPECT_EQ(settings->count, saves + 1);
    EXPECT_EQ(log.take(), std::vector<int>{62});
    // Still six after a reload: new previews must replace the old ones and not be appended to the
    // row.
    EXPECT_EQ(dlg.findChild<QHBoxLayout*>("svgWhiteHorizontalLayout")->count(), 6);
    EXPECT_EQ(dlg.findChild<QHBoxLayout*>("svgBlackHorizontalLayout")->count(), 6);
    // Pixel 25, 25 is the middle of a 50 by 50 preview, well inside the filled rectangle.
    EXPECT_EQ(previewAt(dlg, "svgWhiteHorizontalLayout", 0).pixel(25, 25), qRgb(255, 0, 0));
    EXPECT_EQ(previewAt(dlg, "svgBlackHorizontalLayout", 0).pixel(25, 25), qRgb(0, 0, 255));
    EXPECT_EQ(previewAt(dlg, "svgWhiteHorizontalLayout", 1), own(quorvel::QUEEN, quorvel::Side::white));   // no queen in the file

    // The boards draw the same kings.
    const QPixmap board = PieceG::createPiecePixmapFullParams(quorvel::ChessVariant::standard,
                                                              quorvel::Piece(quorvel::KING, quorvel::Side::black),
                                                              22, 0, 100, true, BoardG::getFixedCellWidth(),
                                                              boardPurposeMain);
    // The board picture was requested in style 22, so it takes the king from the chosen file,
    // where own() asks for style 14.
    EXPECT_EQ(board.toImage().pixel(360, 360), qRgb(0, 0, 255));

    // Choosing another file starts over: the white king turns green, and the black king goes back
    // to the project's piece instead of staying blue from the earlier file.
    editPath(box, writeFile("white.svg", whiteKingOnlySvg));
    EXPECT_EQ(previewAt(dlg, "svgWhiteHorizontalLayout", 0).pixel(25, 25), qRgb(0, 255, 0));
    EXPECT_EQ(previewAt(dlg, "svgBlackHorizontalLayout", 0), own(quorvel::KING, quorvel::Side::black));
}

}  // namespace
