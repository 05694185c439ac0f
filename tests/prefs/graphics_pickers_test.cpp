// The material picker and the font picker: silent loading, tile boxes,
// previews, dropped files, colour and file dialogs, and the bound font.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>

#include "common/settingsfixture.h"
#include "graphics_helpers.h"
#include "prefs/graphics/fontwidget.h"
#include "prefs/graphics/matselector.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/widgets/clickablelabel.h"

namespace {

using namespace graphicstest;

// Exercises the material selector and the font widget on their own, without the page around them.
// Each test loads a widget through setup(), acts on its inner controls, and counts the change
// signals with a spy. The selector keeps its values itself and gives them out through getValues()
// and its signal, where argument 0 is the row, 2 the path and 3 the tiling. The font widget
// instead writes into the variables handed to setup() and saves the settings with each edit.
class MatSelectorTest : public qvgtest::SettingsFixture {
protected:
    QComboBox* combo(MatSelector& m) { return m.findChild<QComboBox*>("comboBox"); }
    ClickableLabel* preview(MatSelector& m) { return m.findChild<ClickableLabel*>("matLabel"); }
    // Box 0 is the one shown beside the combo and box 1 the one below it; the mode passed to setup
    // decides which is used.
    QCheckBox* tile(MatSelector& m, int n) { return m.findChild<QCheckBox*>(QString("tile%1CheckBox").arg(n)); }

    // Pictures are compared pixel by pixel, so the scaling options here must be the ones the
    // selector uses; another mode would give different edge pixels.
    static QImage expectedPreview(const QString& resource, QSize size)
    {
        return asArgb(QPixmap(resource).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
};

TEST_F(MatSelectorTest, SetupIsSilentAndPlainColourShowsNoTileBox)
{
    MatSelector m(nullptr);
    // Connected before setup, so a signal sent while loading would be counted.
    QSignalSpy changed(&m, &MatSelector::signalMatChanged);
    m.setup(1, QColor(10, 20, 30), QString(), MatSelector::tileShowBelow, true);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(combo(m)->currentIndex(), 1);
    EXPECT_EQ(combo(m)->count(), 29);
    EXPECT_EQ(combo(m)->itemText(28), "Old paper board");
    EXPECT_TRUE(tile(m, 0)->isHidden());
    EXPECT_TRUE(tile(m, 1)->isHidden());
    EXPECT_TRUE(preview(m)->autoFillBackground());
    // The outputs start with values other than the expected ones, so an argument that getValues
    // left untouched would fail the check.
    int index = -5;
    QColor colour;
    QString path = "x";
    bool tiled = false;
    m.getValues(index, colour, path, tiled);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(colour, QColor(10, 20, 30));
    EXPECT_TRUE(path.isEmpty());
    EXPECT_TRUE(tiled);   // the value given to setup
    EXPECT_GE(m.minimumHeight(), 120);

    // A texture shows the tile box of the mode again and previews itself
    // scaled to the swatch.
    combo(m)->setCurrentIndex(3);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(tile(m, 0)->isHidden());
    EXPECT_FALSE(tile(m, 1)->isHidden());
    EXPECT_FALSE(preview(m)->autoFillBackground());
    EXPECT_EQ(labelImage(preview(m)), expectedPreview(":/peach-marble.jpg", QSize(60, 60)));
    // The flag is read from the last signal, since the first one came from the change of row.
    tile(m, 1)->setChecked(false);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_FALSE(changed.last().at(3).toBool());
}

TEST_F(MatSelectorTest, ModesPlaceTheTileBoxAndPreviewSizeRedraws)
{
    MatSelector beside(nullptr);
    // Row 7 is a texture, so the mode alone decides which tile box shows.
    beside.setup(7, QColor(), QString(), MatSelector::tileShowBeside, false);
    EXPECT_FALSE(tile(beside, 0)->isHidden());
    EXPECT_TRUE(tile(beside, 1)->isHidden());

    MatSelector none(nullptr);
    QSignalSpy changed(&none, &MatSelector::signalMatChanged);
    none.setup(7, QColor(), QString(), MatSelector::tileShowNone, true);
    EXPECT_TRUE(tile(none, 0)->isHidden() && tile(none, 1)->isHidden());
    // A hidden box changes nothing the owner sees.
    tile(none, 0)->setChecked(false);
    // Setup passed true and the box has just been unticked, so its value did change; with this
    // mode the selector must still stay silent.
    EXPECT_EQ(changed.count(), 0);
    combo(none)->setCurrentIndex(8);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed.first().at(3).toBool());   // mode 0 signals no tiling
    // The new size has to redraw the picture as well as resize the label: the expected image is
    // row 8's texture scaled to 80 x 60.
    none.setPreviewSize(80, 60);
    EXPECT_EQ(preview(none)->size(), QSize(80, 60));
    EXPECT_EQ(labelImage(preview(none)), expectedPreview(":/wood1.jpg", QSize(80, 60)));
}

TEST_F(MatSelectorTest, AnIndexOutOfRangeLeavesNoRow)
{
    MatSelector m(nullptr);
    // The rows run from 0 to 28, so 30 has no row. QComboBox then clears its selection, and
    // getValues passes on the -1.
    m.setup(30, QColor(), QString(), MatSelector::tileShowBelow, false);
    EXPECT_EQ(combo(m)->currentIndex(), -1);
    int index = 0;
    QColor colour;
    QString path;
    bool tiled = true;
    m.getValues(index, colour, path, tiled);
    EXPECT_EQ(index, -1);
    // What row 0 shows without a picture of the user's.
    EXPECT_EQ(labelImage(preview(m)), expectedPreview(":/dark-marble.jpg", QSize(60, 60)));
}

TEST_F(MatSelectorTest, AnUnloadablePicturePreviewsThePlaceholder)
{
    const QString path = QString::fromStdString(dir.file("broken.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closing flushes the text to disk before the selector tries to read it as a picture.
    file.close();
    MatSelector m(nullptr);
    m.setup(0, QColor(), path, MatSelector::tileShowBelow, false);
    const QImage shown = labelImage(preview(m));
    ASSERT_FALSE(shown.isNull());
    // Follows the same two steps as the preview, a 128-pixel pixmap scaled to the 60-pixel swatch;
    // scaling straight to 60 could give other pixels.
    const QImage placeholder = asArgb(IconLookup::icon(MatSelector::placeholderName)
                                          .pixmap(QSize(128, 128))
                                          .scaled(QSize(60, 60), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // Two null images compare equal, so both sides are checked for content before the comparison.
    ASSERT_FALSE(placeholder.isNull());
    EXPECT_EQ(shown, placeholder);
    int index = 0;
    QColor colour;
    QString kept;
    bool tiled = false;
    m.getValues(index, colour, kept, tiled);
    EXPECT_EQ(kept, path);   // the path stays as it was set
}

TEST_F(MatSelectorTest, DroppedFilesKeepTheFirstAndSelectCustom)
{
    MatSelector m(nullptr);
    m.setup(5, QColor(), QString(), MatSelector::tileShowBelow, false);
    QSignalSpy changed(&m, &MatSelector::signalMatChanged);
    // Nothing local: nothing changes.
    dropFiles(&m, {QUrl("https://example.org/a.png")});
    // A web address alone counts as no file, so the row stays at 5 and no signal is sent.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(combo(m)->currentIndex(), 5);

    const QString first = QString::fromStdString(dir.file("first.png"));
    const QString second = QString::fromStdString(dir.file("second.png"));
    QImage(8, 8, QImage::Format_ARGB32).save(first);
    QImage(8, 8, QImage::Format_ARGB32).save(second);
    // The web address is passed over, the first local file is taken and the second ignored. Path
    // and row change together, yet only one signal may come.
    dropFiles(&m, {QUrl("https://example.org/a.png"), QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(combo(m)->currentIndex(), 0);
    EXPECT_EQ(changed.first().at(0).toInt(), 0);
    EXPECT_EQ(changed.first().at(2).toString(), first);
}

TEST_F(MatSelectorTest, ColourDialogKeepsTheAlphaAndCancelChangesNothing)
{
    MatSelector m(nullptr);
    // Row 1 is the plain colour, the row for which a click on the preview opens the colour dialog.
    m.setup(1, QColor(1, 2, 3), QString(), MatSelector::tileShowNone, false);
    QSignalSpy changed(&m, &MatSelector::signalMatChanged);

    // The cancelled dialog comes first, so the signal count of 0 is checked before the accepted
    // one raises it to 1.
    auto cancelled = answerColorDialog(QColor());
    emit preview(m)->clicked();
    EXPECT_TRUE(*cancelled);
    EXPECT_EQ(changed.count(), 0);

    auto chosen = answerColorDialog(QColor(200, 100, 50, 128));
    emit preview(m)->clicked();
    EXPECT_TRUE(*chosen);
    ASSERT_EQ(changed.count(), 1);
    int index = 0;
    QColor colour;
    QString path;
    bool tiled = false;
    m.getValues(index, colour, path, tiled);
    EXPECT_EQ(colour.rgba(), qRgba(200, 100, 50, 128));
    // The swatch shows it opaque.
    EXPECT_EQ(preview(m)->palette().color(QPalette::Window).rgba(), qRgba(200, 100, 50, 255));
}

TEST_F(MatSelectorTest, BrowsingSetsThePathButNotTheRow)
{
    MatSelector m(nullptr);
    m.setup(9, QColor(), QString(), MatSelector::tileShowBelow, false);
    QSignalSpy changed(&m, &MatSelector::signalMatChanged);
    // The dialog does not block: it is the selector's own child.
    emit preview(m)->clicked();
    // QPointer turns null when the dialog is destroyed, which lets the test see the deletion
    // without touching a dead object.
    QPointer<QFileDialog> cancelled = m.findChild<QFileDialog*>();
    ASSERT_NE(cancelled, nullptr);
    EXPECT_TRUE(cancelled->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(cancelled->windowModality(), Qt::WindowModal);
    EXPECT_EQ(cancelled->fileMode(), QFileDialog::ExistingFile);
    cancelled->reject();
    // Deletion on close happens later, in the event loop. Without this wait, the next findChild
    // could return the old dialog instead of the new one.
    qvgtest::waitFor([&] { return cancelled.isNull(); });
    EXPECT_EQ(changed.count(), 0);

    const QString picture = QString::fromStdString(dir.file("mine.png"));
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // The file must be there before it is selected, as the dialog accepts existing files only.
    red.save(picture);
    emit preview(m)->clicked();
    QFileDialog* dialog = m.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Choose File");
    dialog->selectFile(picture);
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(2).toString(), picture);
    EXPECT_EQ(combo(m)->currentIndex(), 9);
    // The chosen picture shows once "Custom" is selected.
    combo(m)->setCurrentIndex(0);
    // Point (30, 30) is the middle of the 60 x 60 swatch, away from the edges where scaling might
    // blend colours.
    EXPECT_EQ(labelImage(preview(m)).pixel(30, 30), qRgb(255, 0, 0));
}

class FontWidgetTest : public qvgtest::SettingsFixture {};

TEST_F(FontWidgetTest, ClampsWithoutWritingAndEachChangeSavesOnce)
{
    FontWidget w(nullptr);
    auto box = w.findChild<QSpinBox*>("fontSzSpinBox");
    auto fonts = w.findChild<QFontComboBox*>("fontComboBox");
    ASSERT_TRUE(box && fonts);
    QSignalSpy changed(&w, &FontWidget::signalDataChanged);
    // Unbound: edits do nothing.
    box->setValue(33);
    // Before setup there is no variable to write to, so an edit must neither signal nor fail.
    EXPECT_EQ(changed.count(), 0);

    QString name = "No Such Family";
    int size = 5;
    const int saves = settings->count;
    const int rowBefore = fonts->currentIndex();
    // The size 5 is below the minimum of 20, so the box shows 20 while the variable keeps 5. The
    // unknown family likewise leaves both the combo's row and the name as they were.
    w.setup(name, size, 20, 10000);
    w.setSingleStep(10);
    EXPECT_EQ(box->value(), 20);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(name, "No Such Family");
    EXPECT_EQ(fonts->currentIndex(), rowBefore);
    EXPECT_EQ(settings->count, saves);
    EXPECT_EQ(changed.count(), 0);

    // One step from the shown 20, not from the stored 5, gives 30. This first real edit writes the
    // variable, saves once and signals once.
    box->stepUp();
    EXPECT_EQ(size, 30);
    EXPECT_EQ(settings->count, saves + 1);
    EXPECT_EQ(changed.count(), 1);

    ASSERT_GT(fonts->count(), 1);
    // Picks a row other than the current one, since choosing the same row again would send
    // nothing.
    const int other = fonts->currentIndex() == 0 ? 1 : 0;
    fonts->setCurrentIndex(other);
    EXPECT_EQ(name, fonts->itemText(other));
    EXPECT_EQ(settings->count, saves + 2);
    EXPECT_EQ(changed.count(), 2);

    // A known family is shown without writing.
    QString known = fonts->itemText(other == 0 ? 1 : 0);
    int known_size = 40;
    // Binds the widget to a second pair of variables. The combo moves to another family and the
    // box to 40, yet the signal count stays at 2.
    w.setup(known, known_size, 20, 100);
    EXPECT_EQ(fonts->currentText(), known);
    EXPECT_EQ(changed.count(), 2);
}

}  // namespace
