/*
 * Shows the piece set, its scale, shadow and four colours, and writes each choice to the shared
 * Settings object. The constructor builds the form, attaches the handlers, loads the stored values
 * and draws the two king previews. pieceSetup() takes the style and scale from the controls, not
 * from Settings, so the controls have to be set first. Style, scale, shadow and colour changes are
 * all announced as pieceStyleChanged, and colours() is the one table tying a swatch to its setting
 * and default.
 */
#include "prefs/graphics/setupgraphicswidget_piece.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

#include "board/item/boardg.h"
#include "board/pieces/pieceg.h"
#include "board/pieces/piecesets.h"
#include "prefs/graphics/colorswatch.h"
#include "prefs/graphics/custompieceselectordlg.h"
#include "prefs/pages/pagestore.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/clickablelabel.h"

namespace {

// Styles 0 to 22 by number; the combo offers those that draw a set of
// their own here, each item holding its style number.
const char* const pieceStyleTexts[] = {
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Smart"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Condal"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Cases"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Motif"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Kingdom"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Dw"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Maya"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Leipzig"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Cheq"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Mark"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Adventurer"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Alpha"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Celtic (svg)"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Eyes (svg)"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Fantasy (svg)"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Fantasy alt (svg)"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Freak (svg)"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Prmi (svg)"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Skulls (svg)"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Spatial (svg)"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Alpha (svg)"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Kosal (svg)"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Piece", "Custom"),
};

// The king is drawn at the board's own cell width and then fitted into the given size with its
// proportions kept, so a picture of 120 by 120 becomes 60 by 60 in the preview label.
QPixmap kingPicture(quorvel::Side side, int style, int scale, bool svgMode, QSize size)
{
    const QPixmap whole = PieceG::createPiecePixmapFullParams(quorvel::chessVariant, quorvel::Piece(quorvel::KING, side),
                                                              style, 0, scale, svgMode, BoardG::getFixedCellWidth(),
                                                              boardPurposeMain);
    return whole.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// A strip of a few pieces of the style, for its entry in the list: the open
// list shows the sets side by side.
QIcon styleSample(int style, bool svgMode, int edge)
{
    const quorvel::Piece pieces[] = {quorvel::Piece(quorvel::KING, quorvel::Side::white),
                                     quorvel::Piece(quorvel::KNIGHT, quorvel::Side::white),
                                     quorvel::Piece(quorvel::QUEEN, quorvel::Side::black),
                                     quorvel::Piece(quorvel::PAWN, quorvel::Side::black)};
    // One square cell for each piece: with an edge of 32 the strip is 128 by 32 and the pieces
    // start at 0, 32, 64 and 96.
    QPixmap strip(edge * int(std::size(pieces)), edge);
    // A new pixmap has undefined contents, so it must be cleared before painting or leftovers
    // would show around the pieces.
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    int x = 0;
    for (const quorvel::Piece& piece : pieces) {
        // Drawn at scale 100 whatever the scale box says, so the entries can be compared at one
        // size.
        painter.drawPixmap(x, 0, PieceG::createPiecePixmapFullParams(quorvel::chessVariant, piece, style, 0, 100, svgMode,
                                                                     edge, boardPurposeMain));
        x += edge;
    }
    return QIcon(strip);
}

void emitPieceStyleChanged()
{
    CustomEventMng::doEmitCustomEvent(CustomEventType::pieceStyleChanged, 0);
}

}  // namespace

SetupGraphicsWidget_Piece::SetupGraphicsWidget_Piece(QWidget* parent) : BasicWidget(parent, 255, Qt::white)
{
    buildForm();
    setTexts();
    paintBackground = false;
    Settings* s = Settings::instance;

    // Attached after buildForm() has filled the list: adding the first item to an empty combo box
    // selects it and signals, which would otherwise store that style over the user's.
    connect(ui.chessPieceStyleComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SetupGraphicsWidget_Piece::onStyleChanged);
    if (s) {
        // The picker has saved; the tab saves once more, then draws and announces.
        for (const PieceColour& colour : colours()) {
            // The lambda captures only this. The loop variable refers into an array that lives
            // just for the loop, so capturing it by reference would leave it dangling when a
            // colour is picked later.
            pagestore::bindSwatch(this, colour.swatch, s->*colour.member, true, [this] {
                pieceSetup();
                emitPieceStyleChanged();
            });
        }
    }
    connect(ui.defaultPieceStyleColorBtn, &QToolButton::clicked, this, [this] { onDefaultColors(); });
    connect(ui.customPieceBtn, &QToolButton::clicked, this, [this] { openCustomPieces(); });
    connect(ui.pieceScaleSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [](int value) { pagestore::store(&Settings::piece_scale, value, CustomEventType::pieceStyleChanged); });
    if (s) {
        pagestore::bindCheck(this, ui.shadowCheckBox, s->piece_shadow, CustomEventType::pieceStyleChanged);
        // Both blockers last to the end of this block. Without them loading would run
        // onStyleChanged() and the scale handler as if the user had made a choice. The preview is
        // drawn by the call to pieceSetup() that follows.
        const QSignalBlocker comboBlocker(ui.chessPieceStyleComboBox);
        const QSignalBlocker spinBlocker(ui.pieceScaleSpinBox);
        // The row is not the style number, as the list holds only offered styles, so the item is
        // found by its data. If no item holds the number, findData() gives -1 and the box has no
        // current item.
        ui.chessPieceStyleComboBox->setCurrentIndex(
            ui.chessPieceStyleComboBox->findData(piecesets::offeredStyle(s->piece_style)));
        ui.pieceScaleSpinBox->setValue(s->piece_scale);
    }
    pieceSetup();
}

// Serves both the binding of the swatches and the reset, so a new colour needs a row here and a
// larger array size. It copies the swatch pointers, which buildForm() sets, so it must not be
// called earlier.
std::array<SetupGraphicsWidget_Piece::PieceColour, 4> SetupGraphicsWidget_Piece::colours() const
{
    return {{
        {ui.whitePieceColorLabel, &Settings::piece_white_color, defaultWhitePieceColor},
        {ui.whitePieceStrokeColorLabel, &Settings::piece_white_color_stroke, defaultWhitePieceStrokeColor},
        {ui.blackPieceColorLabel, &Settings::piece_black_color, defaultBlackPieceColor},
        {ui.blackPieceStrokeColorLabel, &Settings::piece_black_color_stroke, defaultBlackPieceStrokeColor},
    }};
}

void SetupGraphicsWidget_Piece::buildForm()
{
    auto layout = new QVBoxLayout(this);

    auto styleRow = new QHBoxLayout;
    ui.styleLabel = new QLabel(this);
    styleRow->addWidget(ui.styleLabel);
    ui.chessPieceStyleComboBox = named<QComboBox>(this, "chessPieceStyleComboBox");
    ui.chessPieceStyleComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui.chessPieceStyleComboBox->setMinimumContentsLength(10);
    const bool svgMode = Settings::instance && Settings::instance->piece_custom_svg_mode;
    // With a font 16 pixels high the edge is 32 and the icon size 128 by 32, the size of the strip
    // styleSample() paints. The 4 below has to follow the number of pieces there.
    const int edge = 2 * fontMetrics().height();
    ui.chessPieceStyleComboBox->setIconSize(QSize(4 * edge, edge));
    for (int style = 0; style < int(std::size(pieceStyleTexts)); ++style) {
        if (piecesets::offered(style)) ui.chessPieceStyleComboBox->addItem(styleSample(style, svgMode, edge), QString(), style);
    }
    styleRow->addWidget(ui.chessPieceStyleComboBox);
    ui.customPieceBtn = named<QToolButton>(this, "customPieceBtn");
    styleRow->addWidget(ui.customPieceBtn);
    auto scaleRow = new QHBoxLayout;
    scaleRow->setSpacing(6);
    ui.scaleLabel = new QLabel(this);
    scaleRow->addWidget(ui.scaleLabel);
    ui.pieceScaleSpinBox = named<QSpinBox>(this, "pieceScaleSpinBox");
    // What loading the look keeps (50 to 150).
    ui.pieceScaleSpinBox->setRange(50, 150);
    ui.pieceScaleSpinBox->setMinimumWidth(40);
    scaleRow->addWidget(ui.pieceScaleSpinBox);
    styleRow->addLayout(scaleRow);
    styleRow->addStretch();
    layout->addLayout(styleRow);

    auto previewRow = new QHBoxLayout;
    previewRow->setSpacing(8);
    auto previewForm = new QFormLayout;
    previewForm->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui.m_whitePieceLabel = named<QLabel>(this, "m_whitePieceLabel");
    ui.m_blackPieceLabel = named<QLabel>(this, "m_blackPieceLabel");
    for (QLabel* label : {ui.m_whitePieceLabel, ui.m_blackPieceLabel}) {
        // A fixed size takes effect at once, so pieceSetup() gets 60 by 60 from size() in the
        // constructor, before the layout has placed anything.
        label->setFixedSize(60, 60);
        label->setFrameShape(QFrame::NoFrame);
    }
    previewForm->addRow(ui.m_whitePieceLabel, ui.m_blackPieceLabel);
    previewRow->addLayout(previewForm);
    ui.defaultPieceStyleColorBtn = named<QToolButton>(this, "defaultPieceStyleColorBtn");
    previewRow->addWidget(ui.defaultPieceStyleColorBtn);
    previewRow->addStretch();
    layout->addLayout(previewRow);

    ui.shadowCheckBox = named<QCheckBox>(this, "shadowCheckBox");
    layout->addWidget(ui.shadowCheckBox);
    ui.colorsLabel = new QLabel(this);
    layout->addWidget(ui.colorsLabel);

    auto colours = new QFormLayout;
    colours->setContentsMargins(12, 0, 0, 0);
    colours->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Creates the fill and stroke labels and swatches of one side through references to the ui
    // pointers and returns them as one row, so both sides are built alike.
    auto colourRow = [this](QLabel*& fill, ClickableLabel*& fillSwatch, const char* fillName, QLabel*& stroke,
                            ClickableLabel*& strokeSwatch, const char* strokeName) {
        fill = new QLabel(this);
        fillSwatch = makeColorSwatch(this, fillName);
        stroke = new QLabel(this);
        strokeSwatch = makeColorSwatch(this, strokeName);
        return formrows::row({fill, fillSwatch, stroke, strokeSwatch});
    };
    ui.whiteLabel = new QLabel(this);
    colours->addRow(ui.whiteLabel, colourRow(ui.whiteFillLabel, ui.whitePieceColorLabel, "whitePieceColorLabel",
                                             ui.whiteStrokeLabel, ui.whitePieceStrokeColorLabel,
                                             "whitePieceStrokeColorLabel"));
    ui.blackLabel = new QLabel(this);
    colours->addRow(ui.blackLabel, colourRow(ui.blackFillLabel, ui.blackPieceColorLabel, "blackPieceColorLabel",
                                             ui.blackStrokeLabel, ui.blackPieceStrokeColorLabel,
                                             "blackPieceStrokeColorLabel"));
    layout->addLayout(colours);
    layout->addStretch();
}

void SetupGraphicsWidget_Piece::setTexts()
{
    ui.styleLabel->setText(tr("Style:"));
    for (int i = 0; i < ui.chessPieceStyleComboBox->count(); ++i) {
        // The text comes from the item's style number, not its row: were style 3 left out, row 3
        // would hold style 4 and has to read "Kingdom".
        ui.chessPieceStyleComboBox->setItemText(i, tr(pieceStyleTexts[ui.chessPieceStyleComboBox->itemData(i).toInt()]));
    }
    ui.customPieceBtn->setText(tr("Custom"));
    ui.scaleLabel->setText(tr("Scale:"));
    ui.pieceScaleSpinBox->setSuffix(tr(" %"));
    ui.defaultPieceStyleColorBtn->setText(tr("default"));
    ui.shadowCheckBox->setText(tr("Shadow"));
    ui.colorsLabel->setText(tr("Colors for non-SVG pieces:"));
    ui.whiteLabel->setText(tr("White:"));
    ui.blackLabel->setText(tr("Black:"));
    ui.whiteFillLabel->setText(tr("fill:"));
    ui.blackFillLabel->setText(tr("fill:"));
    ui.whiteStrokeLabel->setText(tr("stroke:"));
    ui.blackStrokeLabel->setText(tr("stroke:"));
}

void SetupGraphicsWidget_Piece::pieceSetup()
{
    // With no current item the data is an invalid QVariant and toInt() gives 0, so the preview
    // falls back to style 0.
    const int style = ui.chessPieceStyleComboBox->currentData().toInt();
    const int scale = ui.pieceScaleSpinBox->value();
    const bool svgMode = Settings::instance && Settings::instance->piece_custom_svg_mode;
    ui.m_whitePieceLabel->setPixmap(kingPicture(quorvel::Side::white, style, scale, svgMode, ui.m_whitePieceLabel->size()));
    ui.m_blackPieceLabel->setPixmap(kingPicture(quorvel::Side::black, style, scale, svgMode, ui.m_blackPieceLabel->size()));
}

void SetupGraphicsWidget_Piece::onStyleChanged(int row)
{
    // Row -1 means no current item and is dropped before anything is stored. When store() returns
    // false nothing is redrawn or announced.
    if (row < 0 || !pagestore::store(&Settings::piece_style, ui.chessPieceStyleComboBox->itemData(row).toInt())) {
        return;
    }
    pieceSetup();
    emitPieceStyleChanged();
}

void SetupGraphicsWidget_Piece::onDefaultColors()
{
    Settings* s = Settings::instance;
    if (!s) return;
    // Not saved: the next save from anywhere takes the defaults to the file.
    for (const PieceColour& colour : colours()) {
        // No event is named here; one announcement follows after all four resets. The swatch shows
        // what the member now holds, so keep() has to come first.
        pagestore::keep(colour.member, colour.reset);
        colour.swatch->setColor(s->*colour.member, true);
    }
    pieceSetup();
    emitPieceStyleChanged();
}

void SetupGraphicsWidget_Piece::openCustomPieces()
{
    // The dialog lives on the stack and is destroyed when this method returns, so runDialog() must
    // not return while it is still open.
    CustomPieceSelectorDlg dialog(this);
    prompts::runDialog(&dialog);
}
