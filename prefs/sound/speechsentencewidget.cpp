/*
 * Turns a speech pattern into a spoken sample while it is being edited. setStrings loads a stored
 * pattern together with its default, each edit rebuilds the sample label and emits signalChanged,
 * and the test button speaks what the label holds. Nothing is saved here: keeping a new pattern is
 * up to the receiver of signalChanged.
 */
#include "prefs/sound/speechsentencewidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "board/scene/scene.h"
#include "board/scene/sound.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

SpeechSentenceWidget::SpeechSentenceWidget(QWidget* parent) : QWidget(parent)
{
    buildForm();
    setTexts();
    connect(ui.lineEdit, &QLineEdit::textChanged, this, &SpeechSentenceWidget::edited);
    connect(ui.defaultBtn, &QToolButton::clicked, this, &SpeechSentenceWidget::on_defaultBtn_clicked);
    connect(ui.testBtn, &QToolButton::clicked, this, &SpeechSentenceWidget::on_testBtn_clicked);
}

void SpeechSentenceWidget::buildForm()
{
    setObjectName("SpeechSentenceWidget");
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* first = new QHBoxLayout();
    ui.lineEdit = named<QLineEdit>(this, "lineEdit");
    ui.defaultBtn = named<QToolButton>(this, "defaultBtn");
    ui.defaultBtn->setMinimumWidth(80);
    first->addWidget(ui.lineEdit);
    first->addWidget(ui.defaultBtn);
    layout->addLayout(first);
    auto* second = new QHBoxLayout();
    second->setSpacing(0);
    ui.sampleLabel = named<QLabel>(this, "sampleLabel");
    ui.sampleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui.testBtn = named<QToolButton>(this, "testBtn");
    ui.testBtn->setMinimumWidth(80);
    second->addWidget(ui.sampleLabel);
    second->addWidget(ui.testBtn);
    layout->addLayout(second);
}

// Set once: the sound page keeps its editors' first language.
void SpeechSentenceWidget::setTexts()
{
    ui.defaultBtn->setText(tr("default"));
    ui.testBtn->setText(tr("test sound"));
    setToolTip(tr("Placeholders:\n"
                  "%side - the side of the piece\n"
                  "%piece - the name of the piece\n"
                  "%from - the square it moves from\n"
                  "%to - the square it moves to\n"
                  "%pos - the square (of the mark)\n"
                  "%promote, %reveal - the piece it becomes\n"
                  "A group in braces { } is left out when a placeholder in it is empty."));
}

void SpeechSentenceWidget::setStrings(LangString which)
{
    // Kept for the default button, which is not told which LangString is being edited.
    defaultPattern = Scene::pattern_default(which);
    {
        // Without the blocker textChanged would run edited() and announce the loaded pattern as a
        // user's change. As edited() is skipped, the sample has to be rebuilt below.
        const QSignalBlocker blocker(ui.lineEdit);
        ui.lineEdit->setText(Scene::pattern_get(which));
    }
    createSampleString();
}

void SpeechSentenceWidget::createSampleString()
{
    const QString pattern = ui.lineEdit->text().trimmed();
    // Piece 6 moves from square 8 (a7) to square 0 (a8) and becomes piece 3, the rook.
    ui.sampleLabel->setText(Scene::parseForSpeech(pattern, 6, quorvel::Side::white, 8, 0, 3, false));
}

void SpeechSentenceWidget::edited()
{
    createSampleString();
    // The receiver gets the same trimmed text the sample was built from, without the blanks at
    // either end.
    emit signalChanged(ui.lineEdit->text().trimmed());
}

void SpeechSentenceWidget::on_defaultBtn_clicked(bool)
{
    // An unchanged text runs no edit: the button announces it in any case.
    ui.lineEdit->setText(defaultPattern);
    emit signalChanged(ui.lineEdit->text().trimmed());
}

void SpeechSentenceWidget::on_testBtn_clicked(bool)
{
    // Speaks the finished sample, so the placeholders are heard already filled in.
    Sound::speak(ui.sampleLabel->text().trimmed());
}
