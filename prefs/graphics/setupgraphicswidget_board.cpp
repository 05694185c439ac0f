/*
 * Shows the board's look as controls, takes changes to the shared Settings object and sends bus
 * events. There are two paths: the material selectors go through storeBoard(), which also writes
 * the resize, centre, base and opacity controls, while controls outside the selectors have
 * handlers or bindings for their own member. The constructor builds, connects and then loads, so
 * loading has to keep handlers from running, by blocked signals or by setting a value before its
 * connection is made. Without a Settings instance the controls stay as built and nothing is
 * loaded.
 */
#include "prefs/graphics/setupgraphicswidget_board.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <initializer_list>
#include <iterator>

#include "core/base/enums.h"
#include "prefs/graphics/colorswatch.h"
#include "prefs/graphics/fontwidget.h"
#include "prefs/graphics/matselector.h"
#include "prefs/pages/pagestore.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/clickablelabel.h"

namespace {

// coordinate/mode 0 to 6.
const char* const coordinateTexts[] = {
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Board", "None"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Board", "Outside, right, bottom"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Board", "Outside, left, bottom"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Board", "Outside around"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Board", "Inside, right, bottom"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Board", "Inside, left, bottom"),
    QT_TRANSLATE_NOOP("SetupGraphicsWidget_Board", "Inside around"),
};

}  // namespace

SetupGraphicsWidget_Board::SetupGraphicsWidget_Board(QWidget* parent) : BasicWidget(parent, 255, Qt::white)
{
    buildForm();
    setTexts();
    paintBackground = false;
    chessFamily = quorvel::isChessFamily(quorvel::chessVariant);
    connectBoardControls();
    setupCentralText();
    // The box is hidden but still carries its setting: readSettings() loads it and storeBoard()
    // writes it back, so the stored value outlives a save from this tab.
    ui.m_boardInCenterCheckBox->hide();
    readSettings();
    updateUI();
}

void SetupGraphicsWidget_Board::buildForm()
{
    auto layout = new QVBoxLayout(this);

    ui.opacityLabel = new QLabel(this);
    ui.boardOpacitySlider = named<QSlider>(this, "boardOpacitySlider", Qt::Horizontal);
    ui.boardOpacitySlider->setRange(0, 100);
    ui.boardOpacitySlider->setPageStep(10);
    ui.boardOpacitySlider->setMinimumWidth(200);
    layout->addLayout(formrows::row({ui.opacityLabel, ui.boardOpacitySlider}, 6));

    ui.coordinateLabel = new QLabel(this);
    ui.coordinateComboBox = named<QComboBox>(this, "coordinateComboBox");
    // One empty item for each text, filled in by setTexts(). The row is the coordinate mode
    // itself, so the order of the table must not change: row 3, "Outside around", is stored as 3.
    for (int i = 0; i < int(std::size(coordinateTexts)); ++i) ui.coordinateComboBox->addItem(QString());
    ui.coordinateColorTextLabel = new QLabel(this);
    ui.coordinateColorLabel = makeColorSwatch(this, "coordinateColorLabel");
    layout->addLayout(formrows::row(
        {ui.coordinateLabel, ui.coordinateComboBox, ui.coordinateColorTextLabel, ui.coordinateColorLabel}, 12));

    ui.showBoardBaseCheckBox = named<QCheckBox>(this, "showBoardBaseCheckBox");
    layout->addLayout(formrows::row({ui.showBoardBaseCheckBox}, 12));

    ui.m_boardAutoResizeCheck = named<QCheckBox>(this, "m_boardAutoResizeCheck");
    ui.m_boardInCenterCheckBox = named<QCheckBox>(this, "m_boardInCenterCheckBox");
    layout->addLayout(formrows::row({ui.m_boardAutoResizeCheck, ui.m_boardInCenterCheckBox}, 12));

    auto selectorRow = new QHBoxLayout;
    selectorRow->setSpacing(6);
    selectorRow->setSizeConstraint(QLayout::SetMinimumSize);
    // Fills the label and selector members through references to pointers and adds them as one
    // column. The last parameter is the selector's minimum size; the base gets 100 in height
    // instead of 80 and is the one loaded with a Tile box below its preview.
    auto column = [this, selectorRow](QLabel*& label, MatSelector*& selector, const char* name, QSize least) {
        auto box = new QVBoxLayout;
        box->setSpacing(1);
        label = new QLabel(this);
        box->addWidget(label);
        selector = named<MatSelector>(this, name);
        selector->setMinimumSize(least);
        box->addWidget(selector);
        selectorRow->addLayout(box);
    };
    column(ui.whiteCellLabel, ui.whiteCellSelectorWidget, "whiteCellSelectorWidget", QSize(60, 80));
    column(ui.blackCellLabel, ui.blackCellSelectorWidget, "blackCellSelectorWidget", QSize(60, 80));
    column(ui.baseLabel, ui.boardSelectorWidget, "boardSelectorWidget", QSize(60, 100));
    selectorRow->addStretch();
    layout->addLayout(selectorRow);
    // Comes after addLayout(), since setAlignment() looks the row up among the items already in
    // the layout and does nothing when it is not there.
    layout->setAlignment(selectorRow, Qt::AlignTop);

    auto form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    ui.centralTextLabel = new QLabel(this);
    ui.centralTextLineEdit = named<QLineEdit>(this, "centralTextLineEdit");
    ui.centralTextLineEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui.centralTextLineEdit->setClearButtonEnabled(true);
    form->addRow(ui.centralTextLabel, ui.centralTextLineEdit);
    ui.fontLabel = new QLabel(this);
    ui.fontWidget = named<FontWidget>(this, "fontWidget");
    ui.fontWidget->setMinimumWidth(100);
    form->addRow(ui.fontLabel, ui.fontWidget);
    ui.colorLabel = new QLabel(this);
    ui.centralTextColorLabel = makeColorSwatch(this, "centralTextColorLabel");
    ui.shadowCheckBox = named<QCheckBox>(this, "shadowCheckBox");
    form->addRow(ui.colorLabel, formrows::row({ui.centralTextColorLabel, ui.shadowCheckBox}));
    layout->addLayout(form);
    layout->addSpacerItem(new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void SetupGraphicsWidget_Board::setTexts()
{
    ui.opacityLabel->setText(tr("Opacity:"));
    ui.coordinateLabel->setText(tr("Board coordinate:"));
    for (int i = 0; i < ui.coordinateComboBox->count(); ++i) {
        // The texts are looked up at run time under this class's name, which is why the context in
        // the table's QT_TRANSLATE_NOOP has to match it.
        ui.coordinateComboBox->setItemText(i, tr(coordinateTexts[i]));
    }
    ui.coordinateColorTextLabel->setText(tr("Text color:"));
    ui.showBoardBaseCheckBox->setText(tr("Show board base"));
    ui.m_boardAutoResizeCheck->setText(tr("Auto resize board"));
    ui.m_boardInCenterCheckBox->setText(tr("Centre"));
    ui.whiteCellLabel->setText(tr("White cell"));
    ui.whiteCellSelectorWidget->setAccessibleName(tr("Material selector"));
    ui.blackCellLabel->setText(tr("Black cell"));
    ui.baseLabel->setText(tr("Base"));
    ui.centralTextLabel->setText(tr("Central text:"));
    ui.fontLabel->setText(tr("Font:"));
    ui.fontWidget->setToolTip(tr("Font size should be large because of high resolution graphics"));
    ui.colorLabel->setText(tr("Color:"));
    ui.shadowCheckBox->setText(tr("Shadow"));
}

void SetupGraphicsWidget_Board::connectBoardControls()
{
    // Not saved: the next save from anywhere takes them to the file.
    connect(ui.m_boardAutoResizeCheck, &QCheckBox::toggled, this,
            [](bool on) { pagestore::keep(&Settings::board_autoResize, on, CustomEventType::boardSizeChanged); });
    connect(ui.m_boardInCenterCheckBox, &QCheckBox::toggled, this,
            [](bool on) { pagestore::keep(&Settings::board_inCenter, on, CustomEventType::boardSizeChanged); });
    for (MatSelector* selector : {ui.whiteCellSelectorWidget, ui.blackCellSelectorWidget, ui.boardSelectorWidget}) {
        connect(selector, &MatSelector::signalMatChanged, this,
                [this] { storeBoard(CustomEventType::graphicsBoardChanged); });
    }
    // A slider tracks by default, so this runs during a drag and not just at its end. The event
    // goes out only when store() returns true.
    connect(ui.boardOpacitySlider, &QSlider::valueChanged, this, [this](int value) {
        if (pagestore::store(&Settings::board_opacity, value)) graphicsBoardChanged();
    });
    connect(ui.showBoardBaseCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!pagestore::store(&Settings::showBoardBase, on)) return;
        graphicsBoardChanged();
        boardSizeChanged();
    });

    Settings* s = Settings::instance;
    if (!s) return;
    pagestore::bindSwatch(this, ui.coordinateColorLabel, s->coordinate_color, false, [this] { graphicsBoardChanged(); });
    // Set before the connection below, so the stored mode does not come back as a change.
    // readSettings() leaves this box alone, so this is its only loading.
    ui.coordinateComboBox->setCurrentIndex(s->coordinate_mode);
    connect(ui.coordinateComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int row) {
        // A combo box reports row -1 when it has no current item; the test keeps that out of
        // coordinate_mode.
        if (row >= 0 && pagestore::store(&Settings::coordinate_mode, row)) graphicsBoardChanged();
    });
}

// Loads and connects the central text in one go, with the controls filled before their handlers
// are attached so that filling them stores nothing. It is meant to run once: a second call would
// connect the handlers again, and one edit would then run them twice.
void SetupGraphicsWidget_Board::setupCentralText()
{
    Settings* s = Settings::instance;
    if (!s) return;
    ui.fontWidget->setup(s->board_centralText_fontName, s->board_centralText_fontSz, 20, 10000);
    ui.fontWidget->setSingleStep(10);
    // The picker has written and saved already.
    connect(ui.fontWidget, &FontWidget::signalDataChanged, this, [this] { centerTextChanged(); });
    ui.centralTextLineEdit->setText(s->board_centralText_text);
    // Comes with each edit and not at the end of typing: entering "abc" calls store() three times,
    // with "a", "ab" and "abc".
    connect(ui.centralTextLineEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (pagestore::store(&Settings::board_centralText_text, text)) centerTextChanged();
    });
    pagestore::bindSwatch(this, ui.centralTextColorLabel, s->board_centralText_color, false,
                          [this] { centerTextChanged(); });
    ui.shadowCheckBox->setChecked(s->board_centralText_shadow);
    connect(ui.shadowCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (pagestore::store(&Settings::board_centralText_shadow, on)) centerTextChanged();
    });
}

void SetupGraphicsWidget_Board::readSettings()
{
    const Settings* s = Settings::instance;
    if (!s) return;
    {
        // Loading the tab writes and sends nothing.
        const QSignalBlocker resize(ui.m_boardAutoResizeCheck);
        // The connections exist by now, so without the blockers a value that differs from the
        // control's would run its handler. They last until the inner block closes, before the
        // selectors are loaded.
        const QSignalBlocker centre(ui.m_boardInCenterCheckBox);
        const QSignalBlocker base(ui.showBoardBaseCheckBox);
        const QSignalBlocker opacity(ui.boardOpacitySlider);
        ui.m_boardAutoResizeCheck->setChecked(s->board_autoResize);
        ui.m_boardInCenterCheckBox->setChecked(s->board_inCenter);
        ui.showBoardBaseCheckBox->setChecked(s->showBoardBase);
        // The slider holds 0 to 100, so a stored 120 is shown as 100, and the next storeBoard()
        // writes 100 back.
        ui.boardOpacitySlider->setValue(s->board_opacity);
    }
    ui.boardSelectorWidget->setup(s->boardMat, s->boardColor, s->boardImgPath, MatSelector::tileShowBelow,
                                  s->boardImageTile);
    // The cells get no Tile box and have no setting for it, so they are loaded as tiled whatever
    // the material.
    ui.whiteCellSelectorWidget->setup(s->cell_white_mat, s->cell_white_color, s->cell_white_img_path,
                                      MatSelector::tileShowNone, true);
    ui.blackCellSelectorWidget->setup(s->cell_black_mat, s->cell_black_color, s->cell_black_img_path,
                                      MatSelector::tileShowNone, true);
}

void SetupGraphicsWidget_Board::saveSettings()
{
    storeBoard(pagestore::noEvent);
}

// Copies only the controls listed here. Coordinates, central text, font and swatches are left to
// their own handlers, so saveSettings() does not read those controls again.
void SetupGraphicsWidget_Board::storeBoard(int event)
{
    Settings* s = Settings::instance;
    if (!s) return;
    s->board_autoResize = ui.m_boardAutoResizeCheck->isChecked();
    s->board_inCenter = ui.m_boardInCenterCheckBox->isChecked();
    s->showBoardBase = ui.showBoardBaseCheckBox->isChecked();
    s->board_opacity = ui.boardOpacitySlider->value();
    bool tile = false;
    ui.boardSelectorWidget->getValues(s->boardMat, s->boardColor, s->boardImgPath, s->boardImageTile);
    // The cells are never tiled by choice: their tile value is not kept.
    ui.whiteCellSelectorWidget->getValues(s->cell_white_mat, s->cell_white_color, s->cell_white_img_path, tile);
    ui.blackCellSelectorWidget->getValues(s->cell_black_mat, s->cell_black_color, s->cell_black_img_path, tile);
    pagestore::saveAndEmit(event);
}

void SetupGraphicsWidget_Board::updateUI()
{
    // The list's type is spelled out because labels and selectors are different pointer types and
    // could not be deduced together. Hiding affects the display alone: readSettings() and
    // storeBoard() still handle the cell selectors, so their materials survive in other variants.
    for (QWidget* w : std::initializer_list<QWidget*>{ui.whiteCellLabel, ui.whiteCellSelectorWidget,
                                                      ui.blackCellLabel, ui.blackCellSelectorWidget}) {
        w->setHidden(!chessFamily);
    }
}

// Only announces. The handlers here call it after the new value is in Settings, so a listener that
// reads Settings finds the new value; the two methods below work the same way.
void SetupGraphicsWidget_Board::graphicsBoardChanged()
{
    CustomEventMng::doEmitCustomEvent(CustomEventType::graphicsBoardChanged, 0);
}

void SetupGraphicsWidget_Board::boardSizeChanged()
{
    CustomEventMng::doEmitCustomEvent(CustomEventType::boardSizeChanged, 0);
}

void SetupGraphicsWidget_Board::centerTextChanged()
{
    CustomEventMng::doEmitCustomEvent(CustomEventType::centerTextChanged, 0);
}
