/*
 * Builds the clock settings page: position, fonts, colours, logo and flag sizes and the extra
 * information on the clocks. The constructor creates the widgets, sets their texts, connects the
 * logo button and then has setupClockPanel load the stored values. That method uses four small
 * helpers, one per kind of control, which show a Settings field and write later edits back to it.
 * Edits raise clockLayoutChanged, except for the score switch, which is only saved. The handlers
 * keep addresses inside the Settings object, so it has to outlive the page.
 */
#include "prefs/pages/setupclockmovewidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "prefs/pages/pagestore.h"
#include "setup/game/setuplogodlg.h"
#include "uikit/events/customeventmng.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/clickablelabel.h"

namespace {

// Called by the combo and spin box handlers once they have written the new value. Check boxes and
// swatches take other ways to the same event.
void clockChanged()
{
    pagestore::saveAndEmit(CustomEventType::clockLayoutChanged);
}

}  // namespace

// buildForm must run first, because the calls after it use its widgets. The logo button is
// connected here and not in setupClockPanel, so it also works when there are no settings and that
// method returns early.
SetupClockMoveWidget::SetupClockMoveWidget(QWidget* parent) : BasicWidget(parent, 255, Qt::white)
{
    buildForm();
    languageChange();
    paintBackground = false;
    connect(ui.logoBtn, &QToolButton::clicked, this, &SetupClockMoveWidget::setupLogos);
    setupClockPanel();
}

SetupClockMoveWidget::~SetupClockMoveWidget() = default;

void SetupClockMoveWidget::buildForm()
{
    setObjectName("SetupClockMoveWidget");
    // Sets the range at creation, before any value is loaded. This matters for the sizes: a spin
    // box starts with a maximum of 99, so a stored width of 640 would be shown as 99 without the
    // wider range.
    auto spin = [&](const char* name, int low, int high) {
        auto* box = named<QSpinBox>(this, name);
        box->setRange(low, high);
        box->setMinimumWidth(50);
        return box;
    };
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();

    ui.locateLabel = named<QLabel>(this, "locateLabel");
    ui.clockComboBox = named<QComboBox>(this, "clockComboBox");
    // Six empty entries, one for each position text. languageChange fills them by index, and
    // setItemText has no effect on an index that doesn't exist, so the counts have to match.
    ui.clockComboBox->addItems(QStringList(QString()) << QString() << QString() << QString() << QString() << QString());
    ui.clockComboBox->setMinimumContentsLength(10);
    ui.clockBorderCheckBox = named<QCheckBox>(this, "clockBorderCheckBox");
    form->addRow(ui.locateLabel, formrows::row({ui.clockComboBox, ui.clockBorderCheckBox}));

    ui.nameLabel = named<QLabel>(this, "nameLabel");
    ui.clockNamePositionComboBox = named<QComboBox>(this, "clockNamePositionComboBox");
    // Six entries here too. This combo and the one above are filled by the same loop in
    // languageChange, so adding an entry to one of them alone means splitting that loop.
    ui.clockNamePositionComboBox->addItems(QStringList(QString()) << QString() << QString() << QString() << QString()
                                                                  << QString());
    form->addRow(ui.nameLabel, formrows::row({ui.clockNamePositionComboBox}));

    ui.fontSizeLabel = named<QLabel>(this, "fontSizeLabel");
    ui.fontTextLabel = named<QLabel>(this, "fontTextLabel");
    // The lower limit of 8 appears again in setupClockPanel as the least value stored; change both
    // together.
    ui.clockFontSizeSpinBox = spin("clockFontSizeSpinBox", 8, 99);
    ui.fontDigitLabel = named<QLabel>(this, "fontDigitLabel");
    ui.clockFontSizeTimerSpinBox = spin("clockFontSizeTimerSpinBox", 8, 99);
    ui.digitFontCheckBox = named<QCheckBox>(this, "digitFontCheckBox");
    form->addRow(ui.fontSizeLabel, formrows::row({ui.fontTextLabel, ui.clockFontSizeSpinBox, ui.fontDigitLabel,
                                                  ui.clockFontSizeTimerSpinBox, ui.digitFontCheckBox}));

    ui.normalLabel = named<QLabel>(this, "normalLabel");
    ui.normalTextLabel = named<QLabel>(this, "normalTextLabel");
    ui.clockTextColorLabel = pagestore::swatch(this, "clockTextColorLabel");
    ui.normalDigitLabel = named<QLabel>(this, "normalDigitLabel");
    ui.clockDigitColorLabel = pagestore::swatch(this, "clockDigitColorLabel");
    ui.normalBgLabel = named<QLabel>(this, "normalBgLabel");
    ui.clockBgColorLabel = pagestore::swatch(this, "clockBgColorLabel");
    form->addRow(ui.normalLabel, formrows::row({ui.normalTextLabel, ui.clockTextColorLabel, ui.normalDigitLabel,
                                                ui.clockDigitColorLabel, ui.normalBgLabel, ui.clockBgColorLabel}));

    // Mirrors the row of normal colours with the same three parts. languageChange sets the texts
    // of the two rows in pairs.
    ui.highlightLabel = named<QLabel>(this, "highlightLabel");
    ui.highlightTextLabel = named<QLabel>(this, "highlightTextLabel");
    ui.clockHighlighTextColorLabel = pagestore::swatch(this, "clockHighlighTextColorLabel");
    ui.highlightDigitLabel = named<QLabel>(this, "highlightDigitLabel");
    ui.clockHighlighDigitColorLabel = pagestore::swatch(this, "clockHighlighDigitColorLabel");
    ui.highlightBgLabel = named<QLabel>(this, "highlightBgLabel");
    ui.clockHighlightBgColorLabel = pagestore::swatch(this, "clockHighlightBgColorLabel");
    form->addRow(ui.highlightLabel,
                 formrows::row({ui.highlightTextLabel, ui.clockHighlighTextColorLabel, ui.highlightDigitLabel,
                                ui.clockHighlighDigitColorLabel, ui.highlightBgLabel, ui.clockHighlightBgColorLabel}));

    ui.logoLabel = named<QLabel>(this, "logoLabel");
    ui.logoCheckBox = named<QCheckBox>(this, "logoCheckBox");
    ui.logoWidthLabel = named<QLabel>(this, "logoWidthLabel");
    // Logo and flag sizes start at 1, so a width or height of 0 can't be entered; hiding the
    // picture is left to the check box in the same row.
    ui.logoWidthSpinBox = spin("logoWidthSpinBox", 1, 4000);
    ui.logoHeightLabel = named<QLabel>(this, "logoHeightLabel");
    ui.logoHeightSpinBox = spin("logoHeightSpinBox", 1, 4000);
    ui.logoBtn = named<QToolButton>(this, "logoBtn");
    form->addRow(ui.logoLabel, formrows::row({ui.logoCheckBox, ui.logoWidthLabel, ui.logoWidthSpinBox,
                                              ui.logoHeightLabel, ui.logoHeightSpinBox, ui.logoBtn}));

    ui.flagLabel = named<QLabel>(this, "flagLabel");
    ui.flagCheckBox = named<QCheckBox>(this, "flagCheckBox");
    ui.flagWidthLabel = named<QLabel>(this, "flagWidthLabel");
    ui.flagWidthSpinBox = spin("flagWidthSpinBox", 1, 4000);
    ui.flagHeightLabel = named<QLabel>(this, "flagHeightLabel");
    ui.flagHeightSpinBox = spin("flagHeightSpinBox", 1, 4000);
    form->addRow(ui.flagLabel, formrows::row({ui.flagCheckBox, ui.flagWidthLabel, ui.flagWidthSpinBox,
                                              ui.flagHeightLabel, ui.flagHeightSpinBox}));

    ui.extraLabel = named<QLabel>(this, "extraLabel");
    ui.eloCheckBox = named<QCheckBox>(this, "eloCheckBox");
    ui.eloCheckBox->setMinimumWidth(60);
    ui.showEngineScoreCheckBox = named<QCheckBox>(this, "showEngineScoreCheckBox");
    ui.showCommentCheckBox = named<QCheckBox>(this, "showCommentCheckBox");
    form->addRow(ui.extraLabel, formrows::row({ui.eloCheckBox, ui.showEngineScoreCheckBox, ui.showCommentCheckBox}));
    layout->addLayout(form);
    layout->addStretch();
    setWindowIcon(IconLookup::icon(":/timer@2x.png"));
}

// Touches texts and tool tips only, so it can run again on a language change. Replacing the text
// of an entry keeps the selection and doesn't set off the combo handlers.
void SetupClockMoveWidget::languageChange()
{
    setWindowTitle(tr("Clock"));
    ui.locateLabel->setText(tr("Locate at:"));
    // The index of a text is the number stored in clock_position, so 0 is "Above board" and 5 is
    // "A dock panel". Reordering the texts would change what a saved number shows.
    const QString places[6] = {tr("Above board"),      tr("Under board"),      tr("Above & under"),
                               tr("Two panels above"), tr("Two panels under"), tr("A dock panel")};
    // Same rule for clock_namePosition: "Left" is stored as 2, while "Always left" is 0.
    const QString names[6] = {tr("Always left"), tr("Always right"), tr("Left"), tr("Right"), tr("Above"), tr("Under")};
    for (int i = 0; i < 6; ++i) {
        ui.clockComboBox->setItemText(i, places[i]);
        ui.clockNamePositionComboBox->setItemText(i, names[i]);
    }
    ui.clockBorderCheckBox->setText(tr("Border"));
    ui.nameLabel->setText(tr("Name over digit:"));
    ui.fontSizeLabel->setText(tr("Font size:"));
    ui.fontTextLabel->setText(tr("text:"));
    ui.clockFontSizeSpinBox->setToolTip(tr("Text font size"));
    ui.fontDigitLabel->setText(tr("digit:"));
    ui.clockFontSizeTimerSpinBox->setToolTip(tr("Digit font size"));
    ui.digitFontCheckBox->setText(tr("digit font"));
    ui.normalLabel->setText(tr("Normal colors:"));
    ui.highlightLabel->setText(tr("Highlight colors:"));
    // Labels with the same wording in the normal and highlight rows are set together, which keeps
    // the two rows alike.
    for (QLabel* l : {ui.normalTextLabel, ui.highlightTextLabel}) l->setText(tr("text:"));
    for (QLabel* l : {ui.normalDigitLabel, ui.highlightDigitLabel}) l->setText(tr("digit:"));
    for (QLabel* l : {ui.normalBgLabel, ui.highlightBgLabel}) l->setText(tr("background:"));
    for (QLabel* l : {static_cast<QLabel*>(ui.clockTextColorLabel), static_cast<QLabel*>(ui.clockHighlighTextColorLabel)})
        l->setToolTip(tr("Text color"));
    for (QLabel* l :
         {static_cast<QLabel*>(ui.clockDigitColorLabel), static_cast<QLabel*>(ui.clockHighlighDigitColorLabel)})
        l->setToolTip(tr("Digit color"));
    for (QLabel* l : {static_cast<QLabel*>(ui.clockBgColorLabel), static_cast<QLabel*>(ui.clockHighlightBgColorLabel)})
        l->setToolTip(tr("Background color"));
    ui.logoLabel->setText(tr("Logo:"));
    ui.flagLabel->setText(tr("Flag:"));
    for (QLabel* l : {ui.logoWidthLabel, ui.flagWidthLabel}) l->setText(tr("width:"));
    for (QLabel* l : {ui.logoHeightLabel, ui.flagHeightLabel}) l->setText(tr("height:"));
    for (QSpinBox* b : {ui.logoWidthSpinBox, ui.flagWidthSpinBox}) b->setToolTip(tr("width"));
    for (QSpinBox* b : {ui.logoHeightSpinBox, ui.flagHeightSpinBox}) b->setToolTip(tr("height"));
    ui.logoBtn->setText(tr("setup logos"));
    ui.extraLabel->setText(tr("Extra info:"));
    ui.eloCheckBox->setText(tr("Elo"));
    ui.showEngineScoreCheckBox->setText(tr("Scores"));
    ui.showEngineScoreCheckBox->setToolTip(tr("Show engine scores on the Clock panel"));
    ui.showCommentCheckBox->setText(tr("Comments"));
    ui.showCommentCheckBox->setToolTip(tr("Show move comments below clock"));
}

// Shows the stored values and connects the handlers, and is meant for one call per page, since
// each further call would add another set of connections. Without settings the controls keep their
// texts and initial values, and edits go nowhere.
void SetupClockMoveWidget::setupClockPanel()
{
    Settings* s = Settings::instance;
    if (!s) return;
    // Selects the stored entry first and connects afterwards, so loading doesn't save. The handler
    // copies the field's address, as the reference parameter is gone by the time a user makes a
    // choice.
    auto combo = [this](QComboBox* box, int& member) {
        box->setCurrentIndex(member);
        int* m = &member;
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [m](int i) {
            // A combo reports -1 when no entry is selected. Leaving here keeps the last valid
            // choice in the settings and raises no event.
            if (i < 0) return;
            *m = i;
            clockChanged();
        });
    };
    // With announce off, -1 goes to bindCheck in place of an event type, so the change is saved
    // without telling the clocks to lay themselves out again.
    auto check = [this](QCheckBox* box, bool& member, bool announce) {
        pagestore::bindCheck(this, box, member, announce ? CustomEventType::clockLayoutChanged : -1);
    };
    // least is the smallest value the handler will store and matches the lower end of the box's
    // range: 8 for fonts, 1 for sizes.
    auto spin = [this](QSpinBox* box, int& member, int least) {
        // A stored value outside the range is shown at the nearest limit, but the field itself
        // isn't changed, because no handler is connected yet. A stored font size of 5 shows as 8
        // and stays 5 until the user edits the box.
        box->setValue(member);
        int* m = &member;
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, [m, least](int v) {
            *m = std::max(least, v);
            clockChanged();
        });
    };
    // The callback only sends the event and leaves saving to the swatch binding, unlike
    // clockChanged, which does both.
    auto colour = [this](ClickableLabel* swatch, unsigned& member) {
        pagestore::bindSwatch(this, swatch, member, true,
                                 [] { CustomEventMng::doEmitCustomEvent(CustomEventType::clockLayoutChanged, 0); });
    };

    combo(ui.clockComboBox, s->clock_position);
    check(ui.clockBorderCheckBox, s->clock_border, true);
    combo(ui.clockNamePositionComboBox, s->clock_namePosition);
    spin(ui.clockFontSizeSpinBox, s->clockFontSizeText, 8);
    spin(ui.clockFontSizeTimerSpinBox, s->clockFontSizeTimer, 8);
    check(ui.digitFontCheckBox, s->clockFontDigit, true);
    colour(ui.clockTextColorLabel, s->clockColorText);
    colour(ui.clockDigitColorLabel, s->clockColorDigit);
    colour(ui.clockBgColorLabel, s->clockColorBg);
    // The highlight colours are separate fields, so changing a normal colour above doesn't carry
    // over to them.
    colour(ui.clockHighlighTextColorLabel, s->clock_color_highlight_text);
    colour(ui.clockHighlighDigitColorLabel, s->clock_color_highlight_digit);
    colour(ui.clockHighlightBgColorLabel, s->clock_color_highlight_bg);
    check(ui.logoCheckBox, s->clock_logo, true);
    spin(ui.logoWidthSpinBox, s->logo_width, 1);
    spin(ui.logoHeightSpinBox, s->logo_height, 1);
    check(ui.flagCheckBox, s->clockFlag, true);
    spin(ui.flagWidthSpinBox, s->flag_width, 1);
    spin(ui.flagHeightSpinBox, s->flag_height, 1);
    check(ui.eloCheckBox, s->clockElo, true);
    // The clocks read the score switch on every tick.
    check(ui.showEngineScoreCheckBox, s->clock_showScore, false);
    // Comments are announced, unlike the scores, so listeners learn at once that the text below
    // the clock was switched on or off.
    check(ui.showCommentCheckBox, s->clock_showComment, true);
}

void SetupClockMoveWidget::setupLogos()
{
    // The logo dialog keeps its own settings; nothing is read back.
    auto dialog = std::make_unique<SetupLogoDlg>(nullptr);
    // runDialog gets a plain pointer and the dialog stays owned here. It is destroyed when this
    // method returns, so nothing may keep the pointer beyond the call.
    prompts::runDialog(dialog.get());
}
