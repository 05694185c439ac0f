/*
 * Builds a settings page for arrows and marks and ties its controls to fields of the global
 * Settings object. The constructor creates the widgets, puts texts on them, then loads the stored
 * values and connects the handlers; the later steps rely on the pointers that the first one leaves
 * in ui. From then on the pagestore bindings carry a user's edit into the setting, and some edits
 * also raise an event on the bus. The four modifier slots live in parallel arrays whose index
 * order has to agree throughout.
 */
#include "prefs/pages/setuparrowwidget.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "prefs/pages/pagestore.h"
#include "uikit/events/customeventmng.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/clickablelabel.h"

namespace {

// Index 0 is default, 1 Ctrl, 2 Shift and 3 Alt. The key texts in setTexts and the field arrays in
// loadAndConnect use the same order; moving an entry in one place only would tie a swatch to
// another modifier's colour.
const char* const arrowSwatchNames[4] = {"userArrowColorLabel_default", "userArrowColorLabel_control",
                                         "userArrowColorLabel_shift", "userArrowColorLabel_alt"};
const char* const maskSwatchNames[4] = {"userMaskColorLabel_default", "userMaskColorLabel_control",
                                        "userMaskColorLabel_shift", "userMaskColorLabel_alt"};

}  // namespace

// buildForm has to come first: the two other methods dereference ui pointers that are null until
// it has run.
SetupArrowWidget::SetupArrowWidget(QWidget* parent) : BasicWidget(parent, 255, Qt::white)
{
    buildForm();
    setTexts();
    paintBackground = false;
    loadAndConnect();
}

void SetupArrowWidget::buildForm()
{
    setObjectName("SetupArrowWidget");
    auto* layout = new QVBoxLayout(this);
    auto* thinking = new QHBoxLayout();
    ui.thinkingLabel = named<QLabel>(this, "thinkingLabel");
    ui.thinkingArrowSpinBox = named<QSpinBox>(this, "thinkingArrowSpinBox");
    // The range must be set before loadAndConnect puts the stored value in. A spin box starts with
    // a maximum of 99, so a stored 300 would otherwise show as 99.
    ui.thinkingArrowSpinBox->setRange(0, 500);
    ui.thinkingArrowOppSideCheckBox = named<QCheckBox>(this, "thinkingArrowOppSideCheckBox");
    ui.thinkingArrowWithScoreCheckBox = named<QCheckBox>(this, "thinkingArrowWithScoreCheckBox");
    thinking->addWidget(ui.thinkingLabel);
    thinking->addWidget(ui.thinkingArrowSpinBox);
    thinking->addWidget(ui.thinkingArrowOppSideCheckBox);
    thinking->addWidget(ui.thinkingArrowWithScoreCheckBox);
    thinking->addStretch();
    layout->addLayout(thinking);

    auto* gridRow = new QHBoxLayout();
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(16);
    ui.threatMoveCheckBox = named<QCheckBox>(this, "threatMoveCheckBox");
    ui.threatMoveLabel = pagestore::swatch(this, "threatMoveLabel");
    ui.showUnprotectedPiecesCheckBox = named<QCheckBox>(this, "showUnprotectedPiecesCheckBox");
    ui.threatenedPieceColorLabel = pagestore::swatch(this, "threatenedPieceColorLabel");
    ui.customArrowCheckBox = named<QCheckBox>(this, "customArrowCheckBox");
    ui.customArrowColorLabel = pagestore::swatch(this, "customArrowColorLabel");
    // The two arrays are parallel: entry r supplies the switch and the swatch of one line. For r =
    // 0 the threat arrow switch lands in grid row 1, column 0, and its "color:" label and swatch
    // share column 1; grid row 0 stays empty.
    QCheckBox* checks[3] = {ui.threatMoveCheckBox, ui.showUnprotectedPiecesCheckBox, ui.customArrowCheckBox};
    ClickableLabel* swatches[3] = {ui.threatMoveLabel, ui.threatenedPieceColorLabel, ui.customArrowColorLabel};
    for (int r = 0; r < 3; ++r) {
        ui.colorLabels[r] = new QLabel(this);
        auto* colour = new QHBoxLayout();
        colour->addWidget(ui.colorLabels[r]);
        colour->addWidget(swatches[r]);
        grid->addWidget(checks[r], r + 1, 0);
        grid->addLayout(colour, r + 1, 1);
    }
    gridRow->addLayout(grid);
    gridRow->addStretch();
    layout->addLayout(gridRow);

    auto* user = new QVBoxLayout();
    user->setSpacing(2);
    auto* userRow = new QHBoxLayout();
    ui.userArrowMaskCheckBox = named<QCheckBox>(this, "userArrowMaskCheckBox");
    userRow->addWidget(ui.userArrowMaskCheckBox);
    userRow->addStretch();
    user->addLayout(userRow);
    ui.frame = named<QFrame>(this, "frame");
    ui.frame->setFrameShape(QFrame::Box);
    ui.frame->setFrameShadow(QFrame::Sunken);
    auto* inFrame = new QVBoxLayout(ui.frame);
    // Builds one line of four label and swatch pairs and stores the pointers in the caller's
    // arrays, which need room for four entries. It reads ui.frame when it is called, so the frame
    // has to exist by then. The returned row has no parent until addLayout takes it over.
    auto swatchRow = [this](QLabel** keys, ClickableLabel** boxes, const char* const* names) {
        auto* row = new QHBoxLayout();
        row->setSpacing(6);
        row->setContentsMargins(12, 0, 0, 0);
        for (int i = 0; i < 4; ++i) {
            keys[i] = new QLabel(ui.frame);
            boxes[i] = pagestore::swatch(ui.frame, names[i]);
            row->addWidget(keys[i]);
            row->addWidget(boxes[i]);
        }
        row->addStretch();
        return row;
    };
    ui.userArrowLabel = named<QLabel>(ui.frame, "userArrowLabel");
    inFrame->addWidget(ui.userArrowLabel);
    inFrame->addLayout(swatchRow(ui.arrowKeyLabels, ui.userArrowColorLabels, arrowSwatchNames));
    ui.userMaskLabel = named<QLabel>(ui.frame, "userMaskLabel");
    inFrame->addWidget(ui.userMaskLabel);
    inFrame->addLayout(swatchRow(ui.maskKeyLabels, ui.userMaskColorLabels, maskSwatchNames));
    user->addWidget(ui.frame);
    layout->addLayout(user);
    layout->addStretch();
    setWindowIcon(IconLookup::icon(":/arrow.png"));
}

// Set once: the page keeps its first language.
void SetupArrowWidget::setTexts()
{
    setWindowTitle(tr("Arrow & Mark"));
    ui.thinkingLabel->setText(tr("Thinking arrows:"));
    ui.thinkingArrowSpinBox->setToolTip(tr("Set 0 to turn off"));
    ui.thinkingArrowOppSideCheckBox->setText(tr("all sides"));
    ui.thinkingArrowOppSideCheckBox->setToolTip(tr("Including arrows for opposite side"));
    ui.thinkingArrowWithScoreCheckBox->setText(tr("with scores"));
    ui.thinkingArrowWithScoreCheckBox->setToolTip(tr("Show scores with arrows"));
    ui.threatMoveCheckBox->setText(tr("Threat arrows"));
    ui.threatMoveCheckBox->setToolTip(tr("Show threat moves from opposite side"));
    ui.showUnprotectedPiecesCheckBox->setText(tr("Threatened pieces"));
    ui.showUnprotectedPiecesCheckBox->setToolTip(tr("Mark threatened pieces"));
    ui.customArrowCheckBox->setText(tr("JSON arrows"));
    ui.customArrowCheckBox->setToolTip(tr("Engines may send JSON data to the GUI to display arrows"));
    for (QLabel* label : ui.colorLabels) label->setText(tr("color:"));
    ui.userArrowMaskCheckBox->setText(tr("User arrows/masks (right drag-drop or right click to create or remove)"));
    ui.userArrowMaskCheckBox->setToolTip(tr("Use right-mouse to drag, drop to draw"));
    ui.userArrowLabel->setText(tr("User arrow colors:"));
    ui.userMaskLabel->setText(tr("User mark colors:"));
    // One set of texts serves both lines in the frame, in the index order of the swatch arrays:
    // keys[1], "with Ctrl:", stands before the swatches for Ctrl arrows and Ctrl marks.
    const QString keys[4] = {tr("default:"), tr("with Ctrl:"), tr("with Shift:"), tr("with Alt:")};
    for (int i = 0; i < 4; ++i) {
        ui.arrowKeyLabels[i]->setText(keys[i]);
        ui.maskKeyLabels[i]->setText(keys[i]);
    }
}

// Used as the callback of the JSON arrow swatch. The JSON arrow check box reaches the same event
// through its own binding, so listeners need not tell a switch change from a colour change.
void SetupArrowWidget::saveAndEmitBubbleChanged()
{
    pagestore::saveAndEmit(CustomEventType::bubbleChanged);
}

void SetupArrowWidget::loadAndConnect()
{
    // Without settings the page still shows its controls and texts, but they hold no stored values
    // and no handler is connected.
    Settings* s = Settings::instance;
    if (!s) return;
    // Passed in place of an event type, -1 means that a change is saved and nothing is announced.
    const int justSave = -1;
    const int helpers = CustomEventType::helpersChanged;
    const int bubbles = CustomEventType::bubbleChanged;
    auto bind = [this](QCheckBox* box, bool& member, int type) { pagestore::bindCheck(this, box, member, type); };

    // The value is set before the connection is made, so loading the page doesn't count as an edit
    // and causes no save.
    ui.thinkingArrowSpinBox->setValue(s->arrow_thinking_mode);
    connect(ui.thinkingArrowSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [](int v) { pagestore::store(&Settings::arrow_thinking_mode, v); });
    bind(ui.thinkingArrowOppSideCheckBox, s->arrow_thinking_oppSide, justSave);
    bind(ui.thinkingArrowWithScoreCheckBox, s->arrow_thinking_scores, justSave);

    // Both threat switches use the event that their colour swatches raise further down, so a
    // listener to helpersChanged learns of either kind of edit.
    bind(ui.threatMoveCheckBox, s->threat_moves, helpers);
    bind(ui.showUnprotectedPiecesCheckBox, s->threat_pieces, helpers);
    bind(ui.customArrowCheckBox, s->arrow_custom_mode, bubbles);
    // colorPickup has saved; the page saves once more, then announces.
    auto announceHelpers = [] { CustomEventMng::doEmitCustomEvent(CustomEventType::helpersChanged, 0); };
    pagestore::bindSwatch(this, ui.threatMoveLabel, s->threat_moveColor, true, announceHelpers);
    pagestore::bindSwatch(this, ui.threatenedPieceColorLabel, s->threat_pieceColor, true, announceHelpers);
    pagestore::bindSwatch(this, ui.customArrowColorLabel, s->arrow_custom_color, false,
                             [this] { saveAndEmitBubbleChanged(); });

    bind(ui.userArrowMaskCheckBox, s->user_mask_mode, justSave);
    // The arrays are local, but their entries point into the Settings object, so the references
    // bound below stay valid after this method returns. They do need that object to outlive the
    // page.
    unsigned* arrows[4] = {&s->user_arrow_color_default, &s->user_arrow_color_ctrl, &s->user_arrow_color_shift,
                           &s->user_arrow_color_alt};
    unsigned* masks[4] = {&s->user_mask_color_default, &s->user_mask_color_ctrl, &s->user_mask_color_shift,
                          &s->user_mask_color_alt};
    for (int i = 0; i < 4; ++i) {
        // For i = 1 this ties the swatch named userArrowColorLabel_control to
        // user_arrow_color_ctrl. No callback is passed here, unlike for the three swatches above.
        pagestore::bindSwatch(this, ui.userArrowColorLabels[i], *arrows[i], true);
        pagestore::bindSwatch(this, ui.userMaskColorLabels[i], *masks[i], true);
    }
}
