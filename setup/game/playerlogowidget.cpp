/*
 * Edits one group of INI keys and previews its logo. setupPrefix() picks the group and loads it;
 * after that a change in a field goes through write() at once, so there is no separate save step.
 * The prefix is part of each key and stays empty until setupPrefix() runs, and until then the
 * change handlers do nothing. Loading blocks the name and country signals, so filling those fields
 * is not taken for user input.
 */
#include "setup/game/playerlogowidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSettings>
#include <QSignalBlocker>

#include "uikit/country/countrymng.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"

namespace {

// Null while no Settings instance exists; write() then drops the value and loadData() shows empty
// fields.
QSettings* iniStore()
{
    return Settings::instance ? Settings::instance->settings : nullptr;
}

}  // namespace

PlayerLogoWidget::PlayerLogoWidget(QWidget* parent)
    : QWidget(parent)
{
    ui.label = named<QLabel>(this, "label");
    ui.logoPathEditWidget = named<PathEditWidget>(this, "logoPathEditWidget");
    ui.logoPathEditWidget->setMinimumHeight(24);
    ui.label_2 = named<QLabel>(this, "label_2");
    ui.countryComboBox = named<QComboBox>(this, "countryComboBox");
    ui.nameLabel = named<QLabel>(this, "nameLabel");
    ui.nameLineEdit = named<QLineEdit>(this, "nameLineEdit");
    ui.imgLabel = named<QLabel>(this, "imgLabel");
    ui.imgLabel->setFixedSize(70, 70);

    auto grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(ui.label, 0, 0);
    grid->addWidget(ui.logoPathEditWidget, 0, 1);
    grid->addWidget(ui.label_2, 1, 0);
    grid->addWidget(ui.countryComboBox, 1, 1);
    grid->addWidget(ui.nameLabel, 2, 0);
    grid->addWidget(ui.nameLineEdit, 2, 1);
    grid->addWidget(ui.imgLabel, 0, 2, 3, 1);

    ui.logoPathEditWidget->browseMode = 1;
    ui.logoPathEditWidget->setImageFilter();
    ui.logoPathEditWidget->showCheckBox(false);
    ui.countryComboBox->addItem(QString());
    ui.countryComboBox->addItems(countryMng.countryNames);
    languageChange();

    connect(ui.logoPathEditWidget, &PathEditWidget::signalEditingFinished, this, [this]() {
        // Without a prefix the value would land under the bare key "logo/path_", which belongs to
        // no kind of player.
        if (keyPrefix.isEmpty()) return;
        write("logo/path_" + keyPrefix, ui.logoPathEditWidget->getPath());
        updateUI();
    });
    connect(ui.countryComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this]() {
        if (keyPrefix.isEmpty()) return;
        // The list shows country names but the store keeps codes; loadData() translates back with
        // getCountryName().
        write("logo/countrycode_" + keyPrefix, countryMng.getCode(ui.countryComboBox->currentText()));
    });
    connect(ui.nameLineEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (keyPrefix.isEmpty()) return;
        write("logo/name_" + keyPrefix, text);
    });
}

void PlayerLogoWidget::languageChange()
{
    ui.label->setText(tr("Logo:"));
    ui.label_2->setText(tr("Country:"));
    ui.nameLabel->setText(tr("Name:"));
}

PlayerLogoWidget::~PlayerLogoWidget() = default;

void PlayerLogoWidget::write(const QString& key, const QString& value)
{
    if (QSettings* ini = iniStore()) ini->setValue(key, value);
}

void PlayerLogoWidget::setupPrefix(const QString& prefix)
{
    // Must be set before loadData(), which builds its keys from it.
    keyPrefix = prefix;
    loadData();
}

void PlayerLogoWidget::loadData()
{
    QSettings* ini = iniStore();
    const bool human = keyPrefix == "human";
    ui.nameLabel->setVisible(human);
    ui.nameLineEdit->setVisible(human);
    if (human) {
        // setText() emits textChanged, whose handler would write the value just read straight
        // back.
        const QSignalBlocker blocker(ui.nameLineEdit);
        ui.nameLineEdit->setText(ini ? ini->value("logo/name_human", QString()).toString() : QString());
    }
    ui.logoPathEditWidget->setPath(ini ? ini->value("logo/path_" + keyPrefix, QString()).toString() : QString());
    const QString code = ini ? ini->value("logo/countrycode_" + keyPrefix, QString()).toString() : QString();
    {
        const QSignalBlocker blocker(ui.countryComboBox);
        const int index = ui.countryComboBox->findText(countryMng.getCountryName(code));
        // findText() gives -1 for a name that is not listed, and row 0 is the blank entry, so an
        // unknown country shows as blank.
        ui.countryComboBox->setCurrentIndex(index > 0 ? index : 0);
    }
    updateUI();
}

void PlayerLogoWidget::updateUI()
{
    QPixmap image(ui.logoPathEditWidget->getPath());
    // An empty path or an unreadable picture gives a null pixmap; clearing removes the logo shown
    // before.
    if (image.isNull()) {
        ui.imgLabel->clear();
        return;
    }
    // Fits the picture into the 70 by 70 label without distortion: 200 by 100 becomes 70 by 35.
    ui.imgLabel->setPixmap(image.scaled(ui.imgLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
