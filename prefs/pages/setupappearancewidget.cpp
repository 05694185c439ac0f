/*
 * Shows the general look settings as a form and writes each change back at once, without an apply
 * step. The constructor creates the controls, gives them their texts, and then loads the stored
 * values and connects the handlers, in that order. Most handlers go through pagestore::store(),
 * which sets one settings member, saves, and sends the event by which other windows follow.
 * Colours go through pagestore::pickColour(), while the docking style and the application font
 * size are applied by a direct call after the save. Without a settings object the form appears but
 * stays unfilled and unconnected.
 */
#include "prefs/pages/setupappearancewidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/dialogs/windowservices.h"
#include "prefs/pages/pagestore.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/uilib.h"
#include "uikit/widgets/clickablelabel.h"

// The order matters to connectControls(): the main box skips entry 0, so "none" has to stay first.
const char* const SetupAppearanceWidget::bubbleKeys[10] = {"none", "N", "P", "WL", "D", "M", "Q", "U", "S", "V"};

namespace {

// The limits are set at creation because a spin box clamps what it is given: with Qt's default
// range of 0 to 99, a stored tooltip height of 300 would load as 99.
QSpinBox* appearanceSpinBox(QWidget* parent, const char* name, int lo, int hi)
{
    auto* box = named<QSpinBox>(parent, name);
    box->setRange(lo, hi);
    return box;
}

// The colour is not set here; connectControls() paints it from the settings.
ClickableLabel* appearanceSwatch(QWidget* parent, const char* name)
{
    auto* swatch = named<ClickableLabel>(parent, name);
    swatch->setFixedSize(48, 20);
    swatch->setFrameShape(QFrame::Box);
    return swatch;
}

// A form row: the fields left to right, closed by a spacer.
QHBoxLayout* appearanceRow(std::initializer_list<QWidget*> fields)
{
    auto* row = new QHBoxLayout();
    for (QWidget* field : fields) row->addWidget(field);
    row->addStretch();
    return row;
}

}  // namespace

SetupAppearanceWidget::SetupAppearanceWidget(QWidget* parent)
    : BasicWidget(parent, 255, Qt::white)
{
    // languageChange() uses the controls and the combo items made here, and connectControls()
    // selects among those items, so the form has to be built first.
    buildForm();
    languageChange();
    paintBackground = false;
    connectControls();
}

void SetupAppearanceWidget::buildForm()
{
    setObjectName("SetupAppearanceWidget");
    setWindowIcon(IconLookup::icon(":/theme@2x.png"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    auto label = [this](const char* name) { return named<QLabel>(this, name); };
    // Adds empty items as placeholders. setItemText() does nothing for an index that does not
    // exist, so the count has to match the list of texts in languageChange(). A count of 0 is for
    // the bubble boxes, whose keys are untranslated and added in connectControls().
    auto combo = [this](const char* name, int items) {
        auto* box = named<QComboBox>(this, name);
        for (int i = 0; i < items; ++i) box->addItem(QString());
        return box;
    };

    ui.label_11 = label("label_11");
    ui.appFontSizeLabel = label("appFontSizeLabel");
    // Zero is allowed here, unlike in the other two font boxes, because it selects the default
    // size.
    ui.appFontSizeSpinBox = appearanceSpinBox(this, "appFontSizeSpinBox", 0, 200);
    ui.label_21 = label("label_21");
    ui.tourTextResultFontSizeSpinBox = appearanceSpinBox(this, "tourTextResultFontSizeSpinBox", 3, 200);
    ui.label_13 = label("label_13");
    ui.logFontSizeSpinBox = appearanceSpinBox(this, "logFontSizeSpinBox", 1, 200);
    form->addRow(ui.label_11, appearanceRow({ui.appFontSizeLabel, ui.appFontSizeSpinBox, ui.label_21,
                                             ui.tourTextResultFontSizeSpinBox, ui.label_13, ui.logFontSizeSpinBox}));

    ui.label_7 = label("label_7");
    ui.toolbarTextCheckBox = named<QCheckBox>(this, "toolbarTextCheckBox");
    ui.label_9 = label("label_9");
    ui.toolbarStyleComboBox = combo("toolbarStyleComboBox", 5);
    ui.toolbarStyleComboBox->setMinimumContentsLength(10);
    ui.label_12 = label("label_12");
    ui.toolbarSizeComboBox = combo("toolbarSizeComboBox", 3);
    form->addRow(ui.label_7, appearanceRow({ui.toolbarTextCheckBox, ui.label_9, ui.toolbarStyleComboBox, ui.label_12,
                                            ui.toolbarSizeComboBox}));

    ui.label_6 = label("label_6");
    ui.scoreIndicatorComboBox = combo("scoreIndicatorComboBox", 3);
    ui.label_14 = label("label_14");
    ui.scoreIndicatorRangeSpinBox = appearanceSpinBox(this, "scoreIndicatorRangeSpinBox", 1, 64000);
    form->addRow(ui.label_6, appearanceRow({ui.scoreIndicatorComboBox, ui.label_14, ui.scoreIndicatorRangeSpinBox}));

    // Children of one widget, so the four exclude each other.
    ui.label_4 = label("label_4");
    auto* docks = named<QWidget>(this, "dockingWidget");
    auto* dockRow = new QHBoxLayout(docks);
    dockRow->setContentsMargins(0, 0, 0, 0);
    // The index k is the stored docking style and also picks the name and the icon: k = 2 gives
    // dockRadioButton2 with :/docking2.png.
    for (int k = 0; k < 4; ++k) {
        const QByteArray name = "dockRadioButton" + QByteArray::number(k);
        ui.dockRadioButton[k] = named<QRadioButton>(docks, name.constData());
        ui.dockRadioButton[k]->setIcon(IconLookup::icon(QString(":/docking%1.png").arg(k)));
        ui.dockRadioButton[k]->setIconSize(QSize(32, 32));
        dockRow->addWidget(ui.dockRadioButton[k]);
    }
    form->addRow(ui.label_4, appearanceRow({docks}));

    ui.graphicNotationLabel = label("graphicNotationLabel");
    ui.graphicNotationCheckBox = named<QCheckBox>(this, "graphicNotationCheckBox");
    ui.graphicNotationGuideLabel = label("graphicNotationGuideLabel");
    // Works on a copy of the label's font, so the family and size stay as they are and just the
    // slant changes.
    QFont italic = ui.graphicNotationGuideLabel->font();
    italic.setItalic(true);
    ui.graphicNotationGuideLabel->setFont(italic);
    form->addRow(ui.graphicNotationLabel, appearanceRow({ui.graphicNotationCheckBox, ui.graphicNotationGuideLabel}));

    ui.label_22 = label("label_22");
    ui.boardTooltipHeightSpinBox = appearanceSpinBox(this, "boardTooltipHeightSpinBox", 50, 1000);
    form->addRow(ui.label_22, appearanceRow({ui.boardTooltipHeightSpinBox}));

    ui.label = label("label");
    ui.showMoveStatsBubbleCheckBox = named<QCheckBox>(this, "showMoveStatsBubbleCheckBox");
    ui.label_2 = label("label_2");
    ui.label_2->setIndent(8);
    ui.statsColorLabel = appearanceSwatch(this, "statsColorLabel");
    ui.label_8 = label("label_8");
    ui.moveStatsBubbleSizeComboBox = combo("moveStatsBubbleSizeComboBox", 3);
    ui.label_3 = label("label_3");
    // Starts empty and editable, so the user can pick a listed key or type a different one.
    ui.mainBubbleComboBox = combo("mainBubbleComboBox", 0);
    ui.mainBubbleComboBox->setEditable(true);
    // A key is stored as typed, letter by letter, not completed to an item.
    ui.mainBubbleComboBox->setCompleter(nullptr);
    ui.mainBubbleComboBox->setMinimumWidth(60);
    ui.label_10 = label("label_10");
    ui.secondBubbleComboBox = combo("secondBubbleComboBox", 0);
    ui.secondBubbleComboBox->setEditable(true);
    ui.secondBubbleComboBox->setCompleter(nullptr);
    ui.secondBubbleComboBox->setMinimumWidth(60);
    QHBoxLayout* bubbleRow =
        appearanceRow({ui.showMoveStatsBubbleCheckBox, ui.label_2, ui.statsColorLabel, ui.label_8,
                       ui.moveStatsBubbleSizeComboBox, ui.label_3, ui.mainBubbleComboBox, ui.label_10,
                       ui.secondBubbleComboBox});
    bubbleRow->setSpacing(6);
    form->addRow(ui.label, bubbleRow);

    ui.label_18 = label("label_18");
    ui.unknownEngineColorLabel = appearanceSwatch(this, "unknownEngineColorLabel");
    form->addRow(ui.label_18, appearanceRow({ui.unknownEngineColorLabel}));

    layout->addLayout(form);
    // Takes up the spare height, which keeps the form rows together at the top.
    layout->addStretch();
}

// Sets texts on existing controls and items, so it can run again after a change of language. Combo
// texts are replaced by index, which leaves the selection and the stored number as they were.
void SetupAppearanceWidget::languageChange()
{
    setWindowTitle(tr("Appearance"));
    ui.label_11->setText(tr("Font sizes:"));
    ui.appFontSizeLabel->setText(tr("App:"));
    ui.appFontSizeSpinBox->setToolTip(
        tr("Set 0 for default size, new sizes may take full affect after reloading the app"));
    // Copies the tip from the spin box, so it has to follow the line that sets it there.
    ui.appFontSizeLabel->setToolTip(ui.appFontSizeSpinBox->toolTip());
    ui.label_21->setText(tr("Tour result text:"));
    ui.label_13->setText(tr("Engine log:"));
    ui.label_7->setText(tr("Toolbar:"));
    ui.toolbarTextCheckBox->setText(tr("text"));
    ui.label_9->setText(tr("background:"));
    // The position in this list is the number stored in toolbar_type, for example 3 for Black.
    // Reordering the texts would change the meaning of settings already saved; new entries belong
    // at the end, with the item count in buildForm() raised to match.
    const QStringList backgrounds = {tr("Default"), tr("Transparent"), tr("White"), tr("Black"), tr("LightGray")};
    for (int i = 0; i < backgrounds.size(); ++i) ui.toolbarStyleComboBox->setItemText(i, backgrounds[i]);
    ui.label_12->setText(tr("size:"));
    // One list serves both size boxes, so each of them needs three items and gives 0, 1 and 2 the
    // same meaning.
    const QStringList sizes = {tr("Small"), tr("Medium"), tr("Large")};
    for (int i = 0; i < sizes.size(); ++i) {
        ui.toolbarSizeComboBox->setItemText(i, sizes[i]);
        ui.moveStatsBubbleSizeComboBox->setItemText(i, sizes[i]);
    }
    ui.toolbarSizeComboBox->setToolTip(tr("Tool bar size"));
    ui.label_6->setText(tr("Score indicator:"));
    // The index is stored as score_indicator_mode: 0 for none, 1 for left, 2 for right.
    const QStringList places = {tr("None"), tr("Left"), tr("Right")};
    for (int i = 0; i < places.size(); ++i) ui.scoreIndicatorComboBox->setItemText(i, places[i]);
    ui.label_14->setText(tr("range:"));
    ui.scoreIndicatorRangeSpinBox->setToolTip(tr("Score indicator range [-r, r], pawn unit"));
    ui.label_4->setText(tr("Docking:"));
    ui.graphicNotationLabel->setText(tr("Piece figure:"));
    ui.graphicNotationGuideLabel->setText(tr("display pieces as figures in move list"));
    ui.label_22->setText(tr("Board tooltip height:"));
    ui.label->setText(tr("Move stats bubbles:"));
    ui.showMoveStatsBubbleCheckBox->setText(tr("on"));
    ui.label_2->setText(tr("color:"));
    ui.label_8->setText(tr("size:"));
    ui.moveStatsBubbleSizeComboBox->setToolTip(tr("Bubble size"));
    ui.label_3->setText(tr("main:"));
    ui.label_10->setText(tr("2nd:"));
    ui.label_18->setText(tr("Unknown engine color:"));
}

// Runs once, from the constructor; a second run would connect each control again and add the
// bubble keys twice.
void SetupAppearanceWidget::connectControls()
{
    using pagestore::store;
    const Settings* s = Settings::instance;
    if (!s) return;
    // Connects a combo box whose index is itself the stored number. The member pointer and the
    // event are captured by value because the handler outlives this call, and store() looks up the
    // settings object anew at each change.
    auto onIndex = [this](QComboBox* box, int Settings::*member, int event) {
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [member, event](int index) { store(member, index, event); });
    };
    // Does the same for a spin box; each step of the value is stored and saved separately, so
    // going from 10 to 13 by the arrows saves three times.
    auto onValue = [this](QSpinBox* box, int Settings::*member, int event) {
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this,
                [member, event](int value) { store(member, value, event); });
    };
    // Same pattern for a check box, with the checked state as the stored value.
    auto onToggle = [this](QCheckBox* box, bool Settings::*member, int event) {
        connect(box, &QCheckBox::toggled, this, [member, event](bool on) { store(member, on, event); });
    };
    // Each control is filled before it is connected: building writes nothing.
    ui.scoreIndicatorComboBox->setCurrentIndex(s->score_indicator_mode);
    // The mode and the range send the same event, so its receivers have to read both settings
    // again.
    onIndex(ui.scoreIndicatorComboBox, &Settings::score_indicator_mode, CustomEventType::scoreIndicatorChanged);
    ui.scoreIndicatorRangeSpinBox->setValue(s->score_indicator_range);
    onValue(ui.scoreIndicatorRangeSpinBox, &Settings::score_indicator_range, CustomEventType::scoreIndicatorChanged);

    ui.toolbarSizeComboBox->setCurrentIndex(s->toolbar_size);
    ui.toolbarStyleComboBox->setCurrentIndex(s->toolbar_type);
    onIndex(ui.toolbarSizeComboBox, &Settings::toolbar_size, CustomEventType::toolbarStyleChanged);
    onIndex(ui.toolbarStyleComboBox, &Settings::toolbar_type, CustomEventType::toolbarStyleChanged);
    ui.toolbarTextCheckBox->setChecked(s->toolbar_text);
    onToggle(ui.toolbarTextCheckBox, &Settings::toolbar_text, CustomEventType::toolbarStyleChanged);

    for (int k = 0; k < 4; ++k) {
        // A stored style outside 0 to 3 leaves all four buttons unchecked. The handler listens to
        // clicked, which setChecked() does not emit, so just a user's action reaches
        // dockingClicked().
        ui.dockRadioButton[k]->setChecked(s->dockingStyle == k);
        connect(ui.dockRadioButton[k], &QRadioButton::clicked, this, [this, k] { dockingClicked(k); });
    }

    ui.logFontSizeSpinBox->setValue(s->log_font_size);
    onValue(ui.logFontSizeSpinBox, &Settings::log_font_size, CustomEventType::engineLogFontChanged);
    ui.tourTextResultFontSizeSpinBox->setValue(s->tour_plainTextFontSize);
    onValue(ui.tourTextResultFontSizeSpinBox, &Settings::tour_plainTextFontSize, CustomEventType::tourTextFontChanged);
    ui.appFontSizeSpinBox->setValue(s->appFontSize);
    // Has its own handler because the new size is applied by a call and not by an event; the value
    // is stored first, then setupAppFontSize() runs.
    connect(ui.appFontSizeSpinBox, qOverload<int>(&QSpinBox::valueChanged), this, [](int value) {
        store(&Settings::appFontSize, value);
        UiLib::setupAppFontSize();
    });
    ui.boardTooltipHeightSpinBox->setValue(s->tooltipHeight);
    // Stored and saved without an event, so open windows are not told of the new height.
    onValue(ui.boardTooltipHeightSpinBox, &Settings::tooltipHeight, pagestore::noEvent);

    // Starts at 1 to leave out "none": the main box offers nine keys, from N to V, while the
    // second box offers all ten and can thus be switched off.
    for (int i = 1; i < 10; ++i) ui.mainBubbleComboBox->addItem(bubbleKeys[i]);
    for (const char* key : bubbleKeys) ui.secondBubbleComboBox->addItem(key);

    ui.showMoveStatsBubbleCheckBox->setChecked(s->bubble_showMoveStats);
    onToggle(ui.showMoveStatsBubbleCheckBox, &Settings::bubble_showMoveStats, CustomEventType::bubbleChanged);

    // Follows the filling of the lists, because adding the first item to an empty box selects it
    // and would replace the text. The boxes are editable, so a stored key that is not in the list
    // is shown as well.
    ui.mainBubbleComboBox->setCurrentText(s->bubble_main_string);
    ui.secondBubbleComboBox->setCurrentText(s->bubble_second_string);
    for (auto [box, member] : {std::make_pair(ui.mainBubbleComboBox, &Settings::bubble_main_string),
                               std::make_pair(ui.secondBubbleComboBox, &Settings::bubble_second_string)}) {
        // Fires for list choices and for typing alike: entering WL in an empty box stores W, then
        // WL, with a save and an event each time. The copy member = member is there because a
        // structured binding cannot be captured by its plain name before C++20.
        connect(box, &QComboBox::currentTextChanged, this,
                [member = member](const QString& text) { store(member, text, CustomEventType::bubbleChanged); });
    }

    ui.statsColorLabel->setColor(s->bubble_color_stats, true);
    // No store() is needed, since the dialog writes the chosen colour into the member itself; the
    // event follows when a colour was picked.
    connect(ui.statsColorLabel, &ClickableLabel::clicked, this, [this] {
        pagestore::pickColour(this, ui.statsColorLabel, &Settings::bubble_color_stats, CustomEventType::bubbleChanged);
    });
    ui.moveStatsBubbleSizeComboBox->setCurrentIndex(s->bubble_size_moveStats);
    onIndex(ui.moveStatsBubbleSizeComboBox, &Settings::bubble_size_moveStats, CustomEventType::bubbleChanged);

    ui.unknownEngineColorLabel->setColor(s->engine_unknownColor, true);
    connect(ui.unknownEngineColorLabel, &ClickableLabel::clicked, this, [this] {
        // The swatch itself is the dialog's parent here, and no event is sent for this colour.
        pagestore::pickColour(ui.unknownEngineColorLabel, ui.unknownEngineColorLabel, &Settings::engine_unknownColor);
    });

    ui.graphicNotationCheckBox->setChecked(s->graphicNotation);
    // store() carries one event, so the second is sent by hand afterwards, when the new value is
    // already in the settings.
    connect(ui.graphicNotationCheckBox, &QCheckBox::toggled, this, [](bool on) {
        store(&Settings::graphicNotation, on, CustomEventType::graphicsBackgroundChanged);
        CustomEventMng::doEmitCustomEvent(CustomEventType::evalTableFontChanged, 0);
    });
}

// Clicking the button that is already checked still emits clicked; the comparison ends that case
// before anything is saved or laid out again.
void SetupAppearanceWidget::dockingClicked(int style)
{
    Settings* s = Settings::instance;
    if (!s || s->dockingStyle == style) return;
    // Stored before the windows are told, so the setting already holds the new style when
    // applyDockingStyle() runs.
    pagestore::store(&Settings::dockingStyle, style);
    // The style stays saved even when there is no window service to apply it.
    if (WindowServices::instance) WindowServices::instance->applyDockingStyle();
}
