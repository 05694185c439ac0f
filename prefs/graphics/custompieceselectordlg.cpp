/*
 * Lets the user choose where the piece style "Custom" gets its pictures and writes each choice
 * straight to the settings. The constructor builds the form, fills it from Settings and connects
 * each control only after it is filled, so loading stores nothing. After that the handlers share
 * one path: pagestore::store, then, if it returns true, announceIfCustomStyle; the SVG path
 * handler redraws the previews in between. The slot number from slotOf ties the rest together,
 * being the position of a piece both in pieceSlots and in the stored piece_custom_paths.
 */
#include "prefs/graphics/custompieceselectordlg.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "board/item/boardg.h"
#include "board/pieces/pieceg.h"
#include "board/pieces/piecesets.h"
#include "core/board/chessboard.h"
#include "prefs/graphics/custompieceselectorwidget.h"
#include "prefs/pages/pagestore.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"

namespace {

constexpr int previewEdge = 50;

// Gives the place of a piece in pieceSlots and in the stored path list. Six types per side, with
// the king as type 1, fill 0 to 11: the black king gets 0 * 6 + 1 - 1 = 0, the white king 1 * 6 +
// 1 - 1 = 6. Another numbering would attach paths already saved to the wrong pieces.
int slotOf(quorvel::Side side, int type)
{
    return static_cast<int>(side) * 6 + type - 1;
}

// Boards reload their pieces only while they draw the custom pictures.
void announceIfCustomStyle()
{
    // The null test has to come first, since && stops there and piece_style is then not read.
    if (Settings::instance && Settings::instance->piece_style == piecesets::customStyle) {
        CustomEventMng::doEmitCustomEvent(CustomEventType::pieceStyleChanged, 0);
    }
}

}  // namespace

// The form must exist before languageChange, which writes into its labels. Without settings the
// dialog still opens: the one-file-per-piece mode is selected and the paths stay empty.
CustomPieceSelectorDlg::CustomPieceSelectorDlg(QWidget* parent) : MyDialog(parent, QString())
{
    buildForm();
    languageChange();
    Settings* s = Settings::instance;
    const bool svgMode = s && s->piece_custom_svg_mode;
    ui.svgRadioButton->setChecked(svgMode);
    ui.imgPerFileRadioButton->setChecked(!svgMode);
    ui.pathEditWidget->browseMode = 1;
    ui.pathEditWidget->filter = "Scalable Vector Graphics files (*.svg);;All files (*.*)";
    ui.pathEditWidget->showCheckBox(false);
    if (s) ui.pathEditWidget->setPath(s->piece_custom_svg_path);
    updateSvgImg();
    connect(ui.pathEditWidget, &PathEditWidget::signalEditingFinished, this, [this] { onSvgPathChanged(); });
    // clicked, unlike toggled, is not emitted by setChecked, and it comes only from the button the
    // user pressed. A switch of mode therefore runs onModeChanged once, although two buttons
    // change state.
    connect(ui.svgRadioButton, &QRadioButton::clicked, this, [this] { onModeChanged(); });
    connect(ui.imgPerFileRadioButton, &QRadioButton::clicked, this, [this] { onModeChanged(); });
    buildPieceRows();
}

void CustomPieceSelectorDlg::buildForm()
{
    setObjectName("CustomPieceSelectorDlg");
    resize(455, 308);
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    // Both radio buttons are direct children of the dialog, and Qt makes such siblings exclusive.
    // Moving one into a frame would let both be checked at once.
    ui.svgRadioButton = new QRadioButton(this);
    ui.svgRadioButton->setObjectName("svgRadioButton");
    layout->addWidget(ui.svgRadioButton);

    auto svgFrame = new QFrame(this);
    svgFrame->setObjectName("svgFrame");
    svgFrame->setFrameShape(QFrame::StyledPanel);
    svgFrame->setFrameShadow(QFrame::Sunken);
    auto svgForm = new QFormLayout(svgFrame);
    svgForm->setHorizontalSpacing(2);
    svgForm->setContentsMargins(4, 4, 4, 3);
    ui.pathLabel = new QLabel(svgFrame);
    ui.pathEditWidget = new PathEditWidget(svgFrame);
    ui.pathEditWidget->setObjectName("pathEditWidget");
    ui.pathEditWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    svgForm->addRow(ui.pathLabel, ui.pathEditWidget);
    ui.svgWhiteHorizontalLayout = new QHBoxLayout;
    ui.svgWhiteHorizontalLayout->setObjectName("svgWhiteHorizontalLayout");
    svgForm->addRow(QString(), ui.svgWhiteHorizontalLayout);
    ui.svgBlackHorizontalLayout = new QHBoxLayout;
    ui.svgBlackHorizontalLayout->setObjectName("svgBlackHorizontalLayout");
    svgForm->addRow(QString(), ui.svgBlackHorizontalLayout);
    layout->addWidget(svgFrame);

    ui.imgPerFileRadioButton = new QRadioButton(this);
    ui.imgPerFileRadioButton->setObjectName("imgPerFileRadioButton");
    layout->addWidget(ui.imgPerFileRadioButton);

    ui.multiFileFrame = new QFrame(this);
    ui.multiFileFrame->setObjectName("multiFileFrame");
    ui.multiFileFrame->setFrameShape(QFrame::StyledPanel);
    ui.multiFileFrame->setFrameShadow(QFrame::Sunken);
    ui.multiFileFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui.multiFileLayout = new QVBoxLayout(ui.multiFileFrame);
    ui.multiFileLayout->setSpacing(2);
    ui.multiFileLayout->setContentsMargins(4, 4, 4, 4);
    auto header = new QHBoxLayout;
    header->setSpacing(0);
    ui.whiteHeaderLabel = new QLabel(ui.multiFileFrame);
    ui.whiteHeaderLabel->setAlignment(Qt::AlignCenter);
    ui.blackHeaderLabel = new QLabel(ui.multiFileFrame);
    ui.blackHeaderLabel->setAlignment(Qt::AlignCenter);
    header->addWidget(ui.whiteHeaderLabel);
    header->addWidget(ui.blackHeaderLabel);
    ui.multiFileLayout->addLayout(header);
    // The stretch factor of 1 gives spare height to the frame with the piece rows.
    layout->addWidget(ui.multiFileFrame, 1);
}

// Adds one row per piece type, white on the left and black on the right to match the header
// labels. The screen order differs from the storage order: the first row holds slots 6 and 0. It
// needs multiFileLayout from buildForm, and a second call would add the rows again.
void CustomPieceSelectorDlg::buildPieceRows()
{
    const QStringList paths = Settings::instance ? Settings::instance->piece_custom_paths : QStringList();
    for (int type = quorvel::KING; type <= quorvel::PAWN; ++type) {
        auto row = new QHBoxLayout;
        // The letters are the same in every language.
        const QString letter = QString::fromStdString(
            quorvel::ChessBoard::chessPiece2String(quorvel::Piece(type, quorvel::Side::white), false));
        row->addWidget(UiLib::createAccessibilyLabel(QString("%1:").arg(letter), ui.multiFileFrame));
        for (quorvel::Side side : {quorvel::Side::white, quorvel::Side::black}) {
            const int index = slotOf(side, type);
            auto slot = new CustomPieceSelectorWidget(ui.multiFileFrame);
            slot->setObjectName(QString("slot%1").arg(index));
            slot->setSide(side);
            pieceSlots[index] = slot;
            row->addWidget(slot);
            // The stored list may be shorter than twelve, or empty on a first run; slots beyond
            // its end simply stay without a path.
            if (index < paths.size() && !paths.at(index).isEmpty()) slot->setPath(paths.at(index));
            connect(slot, &CustomPieceSelectorWidget::signalDataChanged, this, [this, slot] { onSlotChanged(slot); });
        }
        ui.multiFileLayout->addLayout(row);
    }
}

void CustomPieceSelectorDlg::languageChange()
{
    setWindowTitle(tr("Custom pieces"));
    ui.svgRadioButton->setText(tr("A SVG file contains all piece images:"));
    ui.pathLabel->setText(tr("Path:"));
    ui.imgPerFileRadioButton->setText(tr("Multi files, one piece image per file"));
    ui.whiteHeaderLabel->setText(tr("white"));
    ui.blackHeaderLabel->setText(tr("black"));
}

// Throws the old preview labels away and draws twelve new ones. The pieces are requested in
// customStyle, whatever style the boards use at the moment. The path is not passed along, so a new
// one has to be in the settings before this runs.
void CustomPieceSelectorDlg::updateSvgImg()
{
    // Deleting a widget also takes it out of its layout, so the rows are empty again. The list
    // must be cleared as well, or the next call would delete the same labels twice.
    qDeleteAll(svgPreviews);
    svgPreviews.clear();
    for (quorvel::Side side : {quorvel::Side::black, quorvel::Side::white}) {
        for (int type = quorvel::KING; type <= quorvel::PAWN; ++type) {
            auto label = new QLabel(this);
            label->setFixedSize(previewEdge, previewEdge);
            label->setStyleSheet("border: 1px solid black");
            const QPixmap whole = PieceG::createPiecePixmapFullParams(
                quorvel::ChessVariant::standard, quorvel::Piece(type, side), piecesets::customStyle, 0, 100, true,
                BoardG::getFixedCellWidth(), boardPurposeMain);
            // The picture is drawn at the board's cell width and then fitted into the 50 x 50 box
            // with its proportions kept: 100 x 80 becomes 50 x 40.
            label->setPixmap(whole.scaled(previewEdge, previewEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            svgPreviews.append(label);
            (side == quorvel::Side::black ? ui.svgBlackHorizontalLayout : ui.svgWhiteHorizontalLayout)->addWidget(label);
        }
    }
}

void CustomPieceSelectorDlg::saveChanges()
{
    QStringList paths;
    // An empty path is stored too, as is one for a missing slot. Skipping it would shift all later
    // paths to other pieces when buildPieceRows reads them back by index.
    for (CustomPieceSelectorWidget* slot : pieceSlots) paths.append(slot ? slot->getPath() : QString());
    if (pagestore::store(&Settings::piece_custom_paths, paths)) announceIfCustomStyle();
}

// Saves first, then makes the folder of the new picture the starting folder of all slots, as the
// pictures of a set often lie together. For /sets/a/king.png that is /sets/a. A cleared path is
// saved as well, but leaves the starting folders as they were.
void CustomPieceSelectorDlg::onSlotChanged(CustomPieceSelectorWidget* changed)
{
    saveChanges();
    const QString path = changed->getPath();
    if (path.isEmpty()) return;
    const QString folder = QFileInfo(path).absolutePath();
    for (CustomPieceSelectorWidget* slot : pieceSlots) {
        if (slot) slot->setDefaultPath(folder);
    }
}

// The order matters: the path is stored, then the previews are redrawn from it, then the boards
// are told. If store returns false, the previews stay as they are.
void CustomPieceSelectorDlg::onSvgPathChanged()
{
    if (!pagestore::store(&Settings::piece_custom_svg_path, ui.pathEditWidget->getPath())) return;
    updateSvgImg();
    announceIfCustomStyle();
}

// Serves both radio buttons. The SVG button alone tells the mode, because exactly one of the two
// is checked: a click on the other one stores false.
void CustomPieceSelectorDlg::onModeChanged()
{
    if (pagestore::store(&Settings::piece_custom_svg_mode, ui.svgRadioButton->isChecked())) announceIfCustomStyle();
}
