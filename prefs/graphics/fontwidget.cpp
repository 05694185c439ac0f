/*
 * Edits a font name and size that belong to someone else, through the two pointers set by setup.
 * Each change by the user is written to the variable, then saved, then announced, so a receiver of
 * signalDataChanged finds the new value in place.
 */
#include "prefs/graphics/fontwidget.h"

#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include "prefs/pages/pagestore.h"
#include "uikit/settings/settings.h"

FontWidget::FontWidget(QWidget* parent) : QWidget(parent)
{
    buildForm();
    setTexts();
    connect(ui.fontSzSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        // Until setup has bound the variables there is nowhere to write, and changes are ignored.
        if (!fontSize) return;
        *fontSize = value;
        pagestore::saveAndEmit();
        emit signalDataChanged();
    });
    connect(ui.fontComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        if (!fontName) return;
        *fontName = ui.fontComboBox->currentText();
        pagestore::saveAndEmit();
        emit signalDataChanged();
    });
}

void FontWidget::buildForm()
{
    setObjectName("FontWidget");
    setMinimumWidth(200);
    auto layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ui.fontComboBox = new QFontComboBox(this);
    ui.fontComboBox->setObjectName("fontComboBox");
    ui.fontComboBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(ui.fontComboBox);
    ui.label = new QLabel(this);
    ui.label->setObjectName("label");
    layout->addWidget(ui.label);
    ui.fontSzSpinBox = new QSpinBox(this);
    ui.fontSzSpinBox->setObjectName("fontSzSpinBox");
    ui.fontSzSpinBox->setRange(0, 10000);
    layout->addWidget(ui.fontSzSpinBox);
}

void FontWidget::setTexts()
{
    ui.label->setText(tr("size:"));
}

// Signals are blocked while the values are shown, as otherwise opening a page would save and
// announce them.
void FontWidget::setup(QString& fontName_, int& fontSize_, int minSize, int maxSize)
{
    fontName = &fontName_;
    fontSize = &fontSize_;
    {
        const QSignalBlocker blocker(ui.fontComboBox);
        const int row = ui.fontComboBox->findText(fontName_);
        // A font that is not installed gives row -1; the box keeps its selection and the stored
        // name stays untouched.
        if (row >= 0) ui.fontComboBox->setCurrentIndex(row);
    }
    const QSignalBlocker blocker(ui.fontSzSpinBox);
    ui.fontSzSpinBox->setValue(fontSize_);
    // Narrowing the range may move the shown value: a size of 4 with a minimum of 6 shows 6. The
    // blocker is still active, so the variable keeps 4.
    ui.fontSzSpinBox->setMinimum(minSize);
    ui.fontSzSpinBox->setMaximum(maxSize);
}

void FontWidget::setSingleStep(int step)
{
    ui.fontSzSpinBox->setSingleStep(step);
}
