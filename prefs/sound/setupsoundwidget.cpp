/*
 * Builds the page for move sounds, the accessibility mark and speech, and ties its controls to the
 * settings. The constructor creates the widgets, sets their texts and only then loads values and
 * connects signals. The sound check boxes and the speech patterns write their value and then call
 * saveAndEmit, while the sound mode, the accessibility switches and the colours go through other
 * pagestore helpers. The sound check boxes keep addresses of settings members, so the settings
 * object present at construction has to stay in place as long as the page.
 */
#include "prefs/sound/setupsoundwidget.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "prefs/pages/pagestore.h"
#include "prefs/sound/speechsentencewidget.h"
#include "prefs/sound/voiceconfigwidget.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/clickablelabel.h"

namespace {

QFrame* raisedPanel(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

QLabel* soundHeading(QWidget* parent, const char* name)
{
    auto* label = named<QLabel>(parent, name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

SetupSoundWidget::SetupSoundWidget(QWidget* parent) : BasicWidget(parent, 255, Qt::white)
{
    buildForm();
    languageChange();
    paintBackground = false;
    loadAndConnect();
}

void SetupSoundWidget::buildForm()
{
    setObjectName("SetupSoundWidget");
    auto* layout = new QVBoxLayout(this);

    QFrame* movePanel = raisedPanel(this);
    auto* moveForm = new QFormLayout(movePanel);
    moveForm->setVerticalSpacing(4);
    ui.moveSoundLabel = soundHeading(movePanel, "moveSoundLabel");
    // The three buttons share one parent, so Qt treats them as one exclusive group: checking one
    // clears the others. A radio button for another choice added beside them would join this
    // group.
    ui.offSoundRadioButton = named<QRadioButton>(movePanel, "offSoundRadioButton");
    ui.simpleSoundRadioButton = named<QRadioButton>(movePanel, "simpleSoundRadioButton");
    ui.speechSoundRadioButton = named<QRadioButton>(movePanel, "speechSoundRadioButton");
    moveForm->addRow(ui.moveSoundLabel,
                     formrows::row({ui.offSoundRadioButton, ui.simpleSoundRadioButton, ui.speechSoundRadioButton}));
    ui.gamesLabel = named<QLabel>(movePanel, "gamesLabel");
    ui.normalGameCheckBox = named<QCheckBox>(movePanel, "normalGameCheckBox");
    // engineMoveCheckBox below has the same minimum, so the second box of both rows starts in the
    // same column as long as the first text fits in 80 pixels.
    ui.normalGameCheckBox->setMinimumWidth(80);
    ui.tourGameCheckBox = named<QCheckBox>(movePanel, "tourGameCheckBox");
    moveForm->addRow(ui.gamesLabel, formrows::row({ui.normalGameCheckBox, ui.tourGameCheckBox}));
    ui.movesLabel = named<QLabel>(movePanel, "movesLabel");
    ui.engineMoveCheckBox = named<QCheckBox>(movePanel, "engineMoveCheckBox");
    ui.engineMoveCheckBox->setMinimumWidth(80);
    ui.humanMoveCheckBox = named<QCheckBox>(movePanel, "humanMoveCheckBox");
    moveForm->addRow(ui.movesLabel, formrows::row({ui.engineMoveCheckBox, ui.humanMoveCheckBox}));
    ui.movePatternLabel = named<QLabel>(movePanel, "movePatternLabel");
    ui.moveSpeechSentenceWidget = named<SpeechSentenceWidget>(movePanel, "moveSpeechSentenceWidget");
    moveForm->addRow(ui.movePatternLabel, ui.moveSpeechSentenceWidget);
    layout->addWidget(movePanel);

    QFrame* markPanel = raisedPanel(this);
    auto* markForm = new QFormLayout(markPanel);
    markForm->setVerticalSpacing(4);
    ui.accessibilityLabel = soundHeading(markPanel, "accessibilityLabel");
    ui.accessiblityModeCheckBox = named<QCheckBox>(markPanel, "accessiblityModeCheckBox");
    ui.accessibilityNote = named<QLabel>(markPanel, "accessibilityNote");
    QFont italic = ui.accessibilityNote->font();
    italic.setItalic(true);
    ui.accessibilityNote->setFont(italic);
    markForm->addRow(ui.accessibilityLabel, formrows::row({ui.accessiblityModeCheckBox, ui.accessibilityNote}));
    ui.markColorLabel = named<QLabel>(markPanel, "markColorLabel");
    ui.mainColorLabel = pagestore::swatch(markPanel, "mainColorLabel");
    ui.borderLabel = named<QLabel>(markPanel, "borderLabel");
    ui.borderColorLabel = pagestore::swatch(markPanel, "borderColorLabel");
    markForm->addRow(ui.markColorLabel, formrows::row({ui.mainColorLabel, ui.borderLabel, ui.borderColorLabel}));
    ui.speechLabel = named<QLabel>(markPanel, "speechLabel");
    ui.voiceCheckBox = named<QCheckBox>(markPanel, "voiceCheckBox");
    ui.speechNote = named<QLabel>(markPanel, "speechNote");
    markForm->addRow(ui.speechLabel, formrows::row({ui.voiceCheckBox, ui.speechNote}));
    ui.squarePatternLabel = named<QLabel>(markPanel, "squarePatternLabel");
    ui.squareSpeechSentenceWidget = named<SpeechSentenceWidget>(markPanel, "squareSpeechSentenceWidget");
    markForm->addRow(ui.squarePatternLabel, ui.squareSpeechSentenceWidget);
    layout->addWidget(markPanel);

    ui.configLabel = soundHeading(this, "configLabel");
    layout->addWidget(ui.configLabel);
    QFrame* voicePanel = raisedPanel(this);
    voicePanel->setMinimumHeight(130);
    auto* voiceLayout = new QVBoxLayout(voicePanel);
    voiceLayout->setContentsMargins(6, 6, 6, 6);
    ui.voiceConfigWidget = named<VoiceConfigWidget>(voicePanel, "voiceConfigWidget");
    voiceLayout->addWidget(ui.voiceConfigWidget);
    layout->addWidget(voicePanel);
    // The stretch takes the spare height, so the panels stay together at the top.
    layout->addStretch();
    setWindowIcon(IconLookup::icon(":/accessibility.png"));
}

// Replaces texts only, so it can be repeated without loading the values again.
// accessiblityModeCheckBox and voiceCheckBox get no text of their own: the row label and the note
// beside them carry it.
void SetupSoundWidget::languageChange()
{
    setWindowTitle(tr("Sound & Accessibility"));
    ui.moveSoundLabel->setText(tr("Move sound:"));
    ui.offSoundRadioButton->setText(tr("Off"));
    ui.simpleSoundRadioButton->setText(tr("Simple sound"));
    ui.speechSoundRadioButton->setText(tr("Speech"));
    ui.gamesLabel->setText(tr("For games:"));
    ui.normalGameCheckBox->setText(tr("Normal"));
    ui.tourGameCheckBox->setText(tr("Tournament"));
    ui.movesLabel->setText(tr("For moves:"));
    ui.engineMoveCheckBox->setText(tr("Engine"));
    ui.humanMoveCheckBox->setText(tr("Human"));
    ui.movePatternLabel->setText(tr("Speech pattern:"));
    ui.accessibilityLabel->setText(tr("Accessibility:"));
    ui.accessibilityNote->setText(
        tr("Users could use arrow keys to move the mark,\nenter or spacebar to select or make the move"));
    ui.markColorLabel->setText(tr("Mark color:"));
    ui.mainColorLabel->setToolTip(tr("Mask color"));
    ui.borderLabel->setText(tr("border color:"));
    ui.borderColorLabel->setToolTip(tr("Border color"));
    ui.speechLabel->setText(tr("Speech:"));
    ui.speechNote->setText(tr("(speech names of squares and pieces)"));
    ui.squarePatternLabel->setText(tr("Speech pattern:"));
    ui.configLabel->setText(tr("Speech configuration:"));
}

void SetupSoundWidget::loadAndConnect()
{
    Settings* s = Settings::instance;
    // Without settings the page still shows its controls and texts, but no values are loaded and
    // no handlers are connected here.
    if (!s) return;
    auto check = [this](QCheckBox* box, bool& member) {
        box->setChecked(member);
        // The handler outlives this call, so it keeps the member's address. Capturing member
        // itself by value would copy the bool, and a click would not reach the settings.
        bool* m = &member;
        // clicked is not emitted by setChecked, so loading a value never triggers a save. The
        // handler writes the member first, so that saveAndEmit works with the new state.
        connect(box, &QCheckBox::clicked, this, [m](bool on) {
            *m = on;
            pagestore::saveAndEmit();
        });
    };
    check(ui.engineMoveCheckBox, s->sound_engine);
    check(ui.humanMoveCheckBox, s->sound_human);
    check(ui.normalGameCheckBox, s->sound_normal);
    check(ui.tourGameCheckBox, s->sound_tour);

    // The stored number selects the button: with 2 the first two comparisons are false and the
    // third checks Speech. A number outside 0 to 2 leaves all three unchecked. saveSoundMode
    // writes the same numbers, so both places must change together.
    ui.offSoundRadioButton->setChecked(s->sound_move == 0);
    ui.simpleSoundRadioButton->setChecked(s->sound_move == 1);
    ui.speechSoundRadioButton->setChecked(s->sound_move == 2);
    for (QRadioButton* b : {ui.offSoundRadioButton, ui.simpleSoundRadioButton, ui.speechSoundRadioButton})
        connect(b, &QRadioButton::clicked, this, [this] { saveSoundMode(); });

    // which is captured by copy, so each editor stores to the entry it was loaded from. setStrings
    // comes before connect, so filling the editor does not save. The settings object is looked up
    // again at each change.
    auto pattern = [this](SpeechSentenceWidget* editor, LangString which) {
        editor->setStrings(which);
        connect(editor, &SpeechSentenceWidget::signalChanged, this, [which](const QString& text) {
            if (!Settings::instance) return;
            Settings::instance->setLangString(which, text);
            pagestore::saveAndEmit();
        });
    };
    pattern(ui.moveSpeechSentenceWidget, langStringMove);
    pattern(ui.squareSpeechSentenceWidget, langStringSquare);

    pagestore::bindCheck(this, ui.accessiblityModeCheckBox, s->accessibility_on, -1);
    pagestore::bindCheck(this, ui.voiceCheckBox, s->accessibility_voice, -1);
    pagestore::bindSwatch(this, ui.mainColorLabel, s->accessibility_color_main, true);
    pagestore::bindSwatch(this, ui.borderColorLabel, s->accessibility_color_border, true);
}

void SetupSoundWidget::saveSoundMode()
{
    // clicked is emitted after the buttons have changed state, so all three handlers can share
    // this method and read the result. With Speech chosen the first test fails, the second
    // succeeds and 2 is stored. With neither Simple nor Speech checked the result is 0, so Off
    // needs no test.
    pagestore::store(&Settings::sound_move, ui.simpleSoundRadioButton->isChecked()   ? 1
                                            : ui.speechSoundRadioButton->isChecked() ? 2
                                                                                     : 0);
}
