/*
 * Lets the user pick a board material: a built-in texture, a plain colour or an own picture, with
 * an optional tile flag. The choice is spread over the combo box index, color, imagePath and the
 * check box in use. User actions change that state, refresh the preview and end in emitChanged,
 * which sends all four values together. setup loads the same state with blocking set, so that
 * nothing is emitted meanwhile.
 */
#include "prefs/graphics/matselector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>
#include <QVBoxLayout>

#include <iterator>

#include "uikit/icons/iconlookup.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/clickablelabel.h"

const char* const MatSelector::placeholderName = ":/buttons/noimg@2x";

namespace {

// Materials 0 to 28, in the order Settings::getMaterial numbers them.
const char* const materialTexts[] = {
    QT_TRANSLATE_NOOP("MatSelector", "Custom"),
    QT_TRANSLATE_NOOP("MatSelector", "Plain color"),
    QT_TRANSLATE_NOOP("MatSelector", "Dark marble"),
    QT_TRANSLATE_NOOP("MatSelector", "Peach marble"),
    QT_TRANSLATE_NOOP("MatSelector", "Bronze marble"),
    QT_TRANSLATE_NOOP("MatSelector", "Light marble"),
    QT_TRANSLATE_NOOP("MatSelector", "Stone"),
    QT_TRANSLATE_NOOP("MatSelector", "Wood 0"),
    QT_TRANSLATE_NOOP("MatSelector", "Wood 1"),
    QT_TRANSLATE_NOOP("MatSelector", "Wood 2"),
    QT_TRANSLATE_NOOP("MatSelector", "Pine wood"),
    QT_TRANSLATE_NOOP("MatSelector", "Gum"),
    QT_TRANSLATE_NOOP("MatSelector", "Red Oak"),
    QT_TRANSLATE_NOOP("MatSelector", "Ocean"),
    QT_TRANSLATE_NOOP("MatSelector", "Blue"),
    QT_TRANSLATE_NOOP("MatSelector", "Water"),
    QT_TRANSLATE_NOOP("MatSelector", "Lake"),
    QT_TRANSLATE_NOOP("MatSelector", "Light"),
    QT_TRANSLATE_NOOP("MatSelector", "Dark"),
    QT_TRANSLATE_NOOP("MatSelector", "Light red"),
    QT_TRANSLATE_NOOP("MatSelector", "Dark red"),
    QT_TRANSLATE_NOOP("MatSelector", "Light green"),
    QT_TRANSLATE_NOOP("MatSelector", "Dark green"),
    QT_TRANSLATE_NOOP("MatSelector", "Metallic"),
    QT_TRANSLATE_NOOP("MatSelector", "Gold"),
    QT_TRANSLATE_NOOP("MatSelector", "Dark old magazine"),
    QT_TRANSLATE_NOOP("MatSelector", "Light old paper"),
    QT_TRANSLATE_NOOP("MatSelector", "Dark old paper"),
    QT_TRANSLATE_NOOP("MatSelector", "Old paper board"),
};

// Must stay the position of "Plain color" in materialTexts; the preview, the tile boxes and the
// click on the label depend on it.
constexpr int plainColorIndex = 1;

}  // namespace

MatSelector::MatSelector(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
    buildForm();
    setTexts();
    // Runs for changes from code too, not only for the user's; setup relies on blocking and
    // dropEvent on a signal blocker to keep it from emitting.
    connect(ui.comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        updateUI();
        emitChanged();
    });
    connect(ui.tile0CheckBox, &QCheckBox::toggled, this, [this] { onTileToggled(ui.tile0CheckBox); });
    connect(ui.tile1CheckBox, &QCheckBox::toggled, this, [this] { onTileToggled(ui.tile1CheckBox); });
    connect(ui.matLabel, &ClickableLabel::clicked, this, [this] {
        if (ui.comboBox->currentIndex() == plainColorIndex) {
            colorPickup();
        } else {
            browseImagePath();
        }
    });
    adjustSize();
}

void MatSelector::buildForm()
{
    setObjectName("MatSelector");
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ui.comboBox = new QComboBox(this);
    ui.comboBox->setObjectName("comboBox");
    ui.comboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui.comboBox->setFrame(false);
    ui.comboBox->setMinimumContentsLength(15);
    // The entries are added empty, one per material, and setTexts fills them in. The combo box
    // index is therefore the material number itself.
    for (int i = 0; i < int(std::size(materialTexts)); ++i) ui.comboBox->addItem(QString());
    layout->addWidget(ui.comboBox);

    auto row = new QHBoxLayout;
    ui.matLabel = new ClickableLabel(this);
    ui.matLabel->setObjectName("matLabel");
    ui.matLabel->setFixedSize(60, 60);
    ui.matLabel->setFrameShape(QFrame::Box);
    row->addWidget(ui.matLabel);
    ui.tile0CheckBox = new QCheckBox(this);
    ui.tile0CheckBox->setObjectName("tile0CheckBox");
    ui.tile0CheckBox->setMaximumWidth(100);
    row->addWidget(ui.tile0CheckBox);
    row->addStretch();
    layout->addLayout(row);

    ui.tile1CheckBox = new QCheckBox(this);
    ui.tile1CheckBox->setObjectName("tile1CheckBox");
    ui.tile1CheckBox->setMaximumWidth(100);
    layout->addWidget(ui.tile1CheckBox);
    layout->addStretch();
}

void MatSelector::setTexts()
{
    for (int i = 0; i < ui.comboBox->count(); ++i) ui.comboBox->setItemText(i, tr(materialTexts[i]));
    ui.matLabel->setToolTip(tr("Click to select"));
    ui.tile0CheckBox->setText(tr("Tile"));
    ui.tile1CheckBox->setText(tr("Tile"));
}

// Loads a complete state without emitting. color, imagePath and tileShow are set before the index,
// because setCurrentIndex may run updateUI at once and that reads them.
void MatSelector::setup(int index, QColor color_, QString imagePath_, TileShow show, bool tile)
{
    blocking = true;
    color = color_;
    imagePath = imagePath_;
    tileShow = show;
    if (show == tileShowBelow) setMinimumHeight(120);
    ui.comboBox->setCurrentIndex(index);
    // With tileShowNone, updateUI leaves the boxes alone, so they have to be hidden here.
    // Otherwise it shows the right one again.
    ui.tile0CheckBox->hide();
    ui.tile1CheckBox->hide();
    ui.tile0CheckBox->setChecked(tile);
    ui.tile1CheckBox->setChecked(tile);
    // Needed although the combo box handler calls it too: if the index is unchanged, no signal
    // comes and the new colour or path would not be shown.
    updateUI();
    blocking = false;
}

void MatSelector::getValues(int& index, QColor& color_, QString& imagePath_, bool& tile)
{
    index = ui.comboBox->currentIndex();
    color_ = color;
    imagePath_ = imagePath;
    // isHidden tells whether the box itself was hidden, so this also works before the window is on
    // screen, when isVisible would be false for both boxes.
    tile = !ui.tile0CheckBox->isHidden() ? ui.tile0CheckBox->isChecked() : ui.tile1CheckBox->isChecked();
}

void MatSelector::setPreviewSize(int width, int height)
{
    ui.matLabel->setFixedSize(width, height);
    // The picture was scaled for the old label size and has to be made anew.
    previewMat();
}

// Fits the controls to the chosen material. A plain colour has nothing to tile, so no tile box is
// offered for it; otherwise tileShow picks the box beside or below the preview.
void MatSelector::updateUI()
{
    const int index = ui.comboBox->currentIndex();
    // The colour is painted as the label's background, which Qt fills only when this flag is on.
    ui.matLabel->setAutoFillBackground(index == plainColorIndex);
    if (tileShow != tileShowNone) {
        ui.tile0CheckBox->hide();
        ui.tile1CheckBox->hide();
        if (index != plainColorIndex) (tileShow == tileShowBeside ? ui.tile0CheckBox : ui.tile1CheckBox)->show();
    }
    previewMat();
}

// The text from getMaterial is read in two ways: as a colour for the plain colour, as the file
// name of a picture for all others.
void MatSelector::previewMat()
{
    const int index = ui.comboBox->currentIndex();
    const QString text = Settings::getMaterial(index, color, imagePath);
    if (index == plainColorIndex) {
        QPalette palette = ui.matLabel->palette();
        palette.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(text)));
        ui.matLabel->setPalette(palette);
        // A picture left from the previous material would cover the colour.
        ui.matLabel->setPixmap(QPixmap());
        return;
    }
    QPixmap picture;
    // A missing or unreadable picture, such as a custom one not chosen yet, shows the placeholder
    // instead.
    if (!picture.load(text)) picture = IconLookup::icon(placeholderName).pixmap(QSize(128, 128));
    ui.matLabel->setPixmap(picture.scaled(ui.matLabel->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void MatSelector::colorPickup()
{
    const QColor chosen = prompts::colour(this, color);
    // An invalid colour means nothing was chosen: the old one stays and no signal is sent.
    if (!chosen.isValid()) return;
    color = chosen;
    previewMat();
    emitChanged();
}

void MatSelector::browseImagePath()
{
    prompts::chooser(this, prompts::Pick::openFile, tr("Choose File"), imagePath, UiLib::imageFilter,
                     [this](const QString& path) {
                         imagePath = path;
                         previewMat();
                         emitChanged();
                     });
}

// The tile flag comes from the box that tileShow names, and is false with tileShowNone.
void MatSelector::emitChanged()
{
    if (blocking) return;
    bool tile = false;
    if (tileShow == tileShowBeside) tile = ui.tile0CheckBox->isChecked();
    if (tileShow == tileShowBelow) tile = ui.tile1CheckBox->isChecked();
    emit signalMatChanged(ui.comboBox->currentIndex(), color, imagePath, tile);
}

// setup changes both boxes while they are hidden; only a box that is on offer counts as a choice.
void MatSelector::onTileToggled(QCheckBox* box)
{
    if (!box->isHidden()) emitChanged();
}

void MatSelector::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers the drop only if the drag was accepted here. Whether a URL is a local file is
    // not checked until dropEvent.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

// Takes the first local file and ignores the rest: of a web link and two files, the first file is
// used. Without a local file nothing changes.
void MatSelector::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls()) {
        const QString path = url.toLocalFile();
        if (path.isEmpty()) continue;
        imagePath = path;
        {
            // Switching to entry 0, "Custom", would run the combo box handler and emit once more.
            // With it blocked, updateUI and emitChanged are called by hand and the drop gives
            // exactly one signal.
            const QSignalBlocker blocker(ui.comboBox);
            ui.comboBox->setCurrentIndex(0);
        }
        updateUI();
        emitChanged();
        return;
    }
}
