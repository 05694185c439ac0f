/*
 * Lets the user choose how speech sounds and applies each choice at once. A new engine is stored,
 * created and asked for its languages and voices; a new language is stored, set up and asked for
 * its voices; voice, pitch and rate are stored and set up with no list to refill. Both lists are
 * filled with their signals blocked, so a refill does not count as a choice.
 */
#include "prefs/sound/voiceconfigwidget.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include "board/scene/sound.h"
#include "prefs/pages/pagestore.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

// The stored engine, pitch and rate are shown before the signals are connected, so opening the
// panel stores nothing and sets up no engine. The two list updates can come after the connections
// because they block their own signals. Without a Settings instance the sliders stay at 0 and the
// engine at its first row.
VoiceConfigWidget::VoiceConfigWidget(QWidget* parent) : QWidget(parent)
{
    buildForm();
    setTexts();
    const QString stored = Settings::instance ? Settings::instance->sound_engineName : QString();
    // The item's data is what engineChosen stores, so the saved name does not depend on the
    // language of the visible text.
    ui.speechEngineComboBox->addItem(tr("Default"), QStringLiteral("default"));
    // Row 0, the default engine, stays chosen when the stored name is empty or not among the
    // listed engines. With two engines listed, a match on the second is found at a count of 3 and
    // gives row 2.
    int current = 0;
    for (const QString& name : Sound::speechSink()->engineNames()) {
        ui.speechEngineComboBox->addItem(name, name);
        if (name == stored) current = ui.speechEngineComboBox->count() - 1;
    }
    ui.speechEngineComboBox->setCurrentIndex(current);
    if (Settings::instance) {
        ui.pitchSlider->setValue(Settings::instance->sound_pich);
        ui.rateSlider->setValue(Settings::instance->sound_rate);
    }
    connect(ui.pitchSlider, &QSlider::valueChanged, this, &VoiceConfigWidget::pitchMoved);
    connect(ui.rateSlider, &QSlider::valueChanged, this, &VoiceConfigWidget::rateMoved);
    connect(ui.speechEngineComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &VoiceConfigWidget::engineChosen);
    connect(ui.speechLanguageComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &VoiceConfigWidget::languageChosen);
    connect(ui.speechVoiceComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &VoiceConfigWidget::voiceChosen);
    connect(ui.testBtn, &QToolButton::clicked, this, &VoiceConfigWidget::on_testBtn_clicked);
    updateLanguageList();
    updateVoiceList();
}

void VoiceConfigWidget::buildForm()
{
    setObjectName("VoiceConfigWidget");
    auto slider = [&](const char* name, int width) {
        auto* s = named<QSlider>(this, name, Qt::Horizontal);
        // Pitch and rate share this scale with 0 in the middle. The slider pulls a value outside
        // it to the nearest end.
        s->setRange(-10, 10);
        s->setPageStep(5);
        s->setMinimumWidth(width);
        return s;
    };
    auto* form = new QFormLayout(this);
    ui.engineLabel = named<QLabel>(this, "engineLabel");
    ui.speechEngineComboBox = named<QComboBox>(this, "speechEngineComboBox");
    ui.speechEngineComboBox->setMinimumWidth(250);
    ui.languageLabel = named<QLabel>(this, "languageLabel");
    ui.speechLanguageComboBox = named<QComboBox>(this, "speechLanguageComboBox");
    form->addRow(ui.engineLabel, formrows::row({ui.speechEngineComboBox, ui.languageLabel, ui.speechLanguageComboBox}));
    ui.voiceLabel = named<QLabel>(this, "voiceLabel");
    ui.speechVoiceComboBox = named<QComboBox>(this, "speechVoiceComboBox");
    ui.speechVoiceComboBox->setMinimumWidth(250);
    form->addRow(ui.voiceLabel, formrows::row({ui.speechVoiceComboBox}));
    ui.pitchLabel = named<QLabel>(this, "pitchLabel");
    ui.pitchSlider = slider("pitchSlider", 250);
    ui.rateLabel = named<QLabel>(this, "rateLabel");
    ui.rateSlider = slider("rateSlider", 230);
    form->addRow(ui.pitchLabel, formrows::row({ui.pitchSlider, ui.rateLabel, ui.rateSlider}));
    ui.testLabel = named<QLabel>(this, "testLabel");
    ui.testLineEdit = named<QLineEdit>(this, "testLineEdit");
    ui.testLineEdit->setMinimumWidth(250);
    ui.testLineEdit->setText(QStringLiteral("e2 a5 b8 g7"));
    ui.testBtn = named<QToolButton>(this, "testBtn");
    ui.testBtn->setMinimumWidth(80);
    form->addRow(ui.testLabel, formrows::row({ui.testLineEdit, ui.testBtn}));
}

// Set once: the sound page keeps the panel's first language.
void VoiceConfigWidget::setTexts()
{
    ui.engineLabel->setText(tr("Speech engine:"));
    ui.languageLabel->setText(tr("Language:"));
    ui.voiceLabel->setText(tr("Voice:"));
    ui.pitchLabel->setText(tr("Pitch:"));
    ui.rateLabel->setText(tr("Rate:"));
    ui.testLabel->setText(tr("Test:"));
    ui.testBtn->setText(tr("test sound"));
}

void VoiceConfigWidget::updateLanguageList()
{
    SpeechSink* sink = Sound::speechSink();
    // The first item added to an empty combo box becomes the current one. Unblocked, that would
    // run languageChosen with a language the user never picked.
    const QSignalBlocker blocker(ui.speechLanguageComboBox);
    ui.speechLanguageComboBox->clear();
    const QString current = sink->currentLocaleName();
    int chosen = 0;
    for (const QLocale& locale : sink->locales()) {
        ui.speechLanguageComboBox->addItem(QStringLiteral("%1 (%2)").arg(QLocale::languageToString(locale.language()),
                                                                          QLocale::countryToString(locale.country())),
                                           locale.name());
        if (locale.name() == current) chosen = ui.speechLanguageComboBox->count() - 1;
    }
    // The sink's current locale is selected, or the first row when that locale is not listed. An
    // empty list gets -1, no selection.
    ui.speechLanguageComboBox->setCurrentIndex(ui.speechLanguageComboBox->count() > 0 ? chosen : -1);
}

void VoiceConfigWidget::updateVoiceList()
{
    SpeechSink* sink = Sound::speechSink();
    // Blocked like the language list, so that filling it does not run voiceChosen.
    const QSignalBlocker blocker(ui.speechVoiceComboBox);
    ui.speechVoiceComboBox->clear();
    const QString current = sink->currentVoiceName();
    int chosen = 0;
    for (const SpeechVoice& voice : sink->voices()) {
        // The visible text joins name, gender and age, so the bare name is kept as the item's data
        // for voiceChosen to store.
        ui.speechVoiceComboBox->addItem(QStringLiteral("%1 - %2 - %3").arg(voice.name, voice.gender, voice.age),
                                        voice.name);
        if (voice.name == current) chosen = ui.speechVoiceComboBox->count() - 1;
    }
    ui.speechVoiceComboBox->setCurrentIndex(ui.speechVoiceComboBox->count() > 0 ? chosen : -1);
}

void VoiceConfigWidget::engineChosen(int index)
{
    // An index of -1 means that nothing is selected. When store returns false the change ends here
    // too, before the engine is touched.
    if (index < 0 || !pagestore::store(&Settings::sound_engineName, ui.speechEngineComboBox->itemData(index).toString())) {
        return;
    }
    // The new engine must be in place before the lists are refilled, since both read their entries
    // from the sink.
    Sound::speechSink()->createEngine();
    updateLanguageList();
    updateVoiceList();
}

void VoiceConfigWidget::languageChosen(int index)
{
    if (index < 0 || !pagestore::store(&Settings::sound_language, ui.speechLanguageComboBox->itemData(index).toString())) {
        return;
    }
    // The language is applied before the voices are read. The blocked refill may show another
    // voice, but this method leaves the stored sound_voice alone.
    Sound::speechSink()->setupEngine();
    updateVoiceList();
}

void VoiceConfigWidget::voiceChosen(int index)
{
    // No list depends on the voice, so setting the engine up again is enough.
    if (index < 0 || !pagestore::store(&Settings::sound_voice, ui.speechVoiceComboBox->itemData(index).toString())) return;
    Sound::speechSink()->setupEngine();
}

void VoiceConfigWidget::pitchMoved(int value)
{
    // A slider reports its value while it is being dragged, so one drag can store several values
    // and set the engine up after each.
    if (!pagestore::store(&Settings::sound_pich, value)) return;
    Sound::speechSink()->setupEngine();
}

void VoiceConfigWidget::rateMoved(int value)
{
    if (!pagestore::store(&Settings::sound_rate, value)) return;
    Sound::speechSink()->setupEngine();
}

void VoiceConfigWidget::on_testBtn_clicked(bool)
{
    // Spoken as typed, blanks and all.
    Sound::speak(ui.testLineEdit->text());
}
