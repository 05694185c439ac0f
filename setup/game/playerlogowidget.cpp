#include "setup/game/playerlogowidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSettings>
#include <QSignalBlocker>

#include "uikit/country/countrymng.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"

namespace {

QSettings* iniStore()
{
    return Settings::instance ? Settings::instance->settings : nullptr;
}

}  // namespace

PlayerLogoWidget::PlayerLogoWidget(QWidget* parent)
    : QWidget(parent)
{
    label = new QLabel(tr("Logo:"), this);
    label->setObjectName("label");
    logoPathEditWidget = new PathEditWidget(this);
    logoPathEditWidget->setObjectName("logoPathEditWidget");
    logoPathEditWidget->setMinimumHeight(24);
    label_2 = new QLabel(tr("Country:"), this);
    label_2->setObjectName("label_2");
    countryComboBox = new QComboBox(this);
    countryComboBox->setObjectName("countryComboBox");
    nameLabel = new QLabel(tr("Name:"), this);
    nameLabel->setObjectName("nameLabel");
    nameLineEdit = new QLineEdit(this);
    nameLineEdit->setObjectName("nameLineEdit");
    imgLabel = new QLabel(this);
    imgLabel->setObjectName("imgLabel");
    imgLabel->setFixedSize(70, 70);

    auto grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(label, 0, 0);
    grid->addWidget(logoPathEditWidget, 0, 1);
    grid->addWidget(label_2, 1, 0);
    grid->addWidget(countryComboBox, 1, 1);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(nameLineEdit, 2, 1);
    grid->addWidget(imgLabel, 0, 2, 3, 1);

    logoPathEditWidget->browseMode = 1;
    logoPathEditWidget->setImageFilter();
    logoPathEditWidget->showCheckBox(false);
    countryComboBox->addItem(QString());
    countryComboBox->addItems(countryMng.countryNames);

    connect(logoPathEditWidget, &PathEditWidget::signalEditingFinished, this, [this]() {
        if (keyPrefix.isEmpty()) return;
        write("logo/path_" + keyPrefix, logoPathEditWidget->getPath());
        updateUI();
    });
    connect(countryComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this]() {
        if (keyPrefix.isEmpty()) return;
        write("logo/countrycode_" + keyPrefix, countryMng.getCode(countryComboBox->currentText()));
    });
    connect(nameLineEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (keyPrefix.isEmpty()) return;
        write("logo/name_" + keyPrefix, text);
    });
}

PlayerLogoWidget::~PlayerLogoWidget() = default;

void PlayerLogoWidget::write(const QString& key, const QString& value)
{
    if (QSettings* ini = iniStore()) ini->setValue(key, value);
}

void PlayerLogoWidget::setupPrefix(const QString& prefix)
{
    keyPrefix = prefix;
    loadData();
}

void PlayerLogoWidget::loadData()
{
    QSettings* ini = iniStore();
    const bool human = keyPrefix == "human";
    nameLabel->setVisible(human);
    nameLineEdit->setVisible(human);
    if (human) {
        const QSignalBlocker blocker(nameLineEdit);
        nameLineEdit->setText(ini ? ini->value("logo/name_human", QString()).toString() : QString());
    }
    logoPathEditWidget->setPath(ini ? ini->value("logo/path_" + keyPrefix, QString()).toString() : QString());
    const QString code = ini ? ini->value("logo/countrycode_" + keyPrefix, QString()).toString() : QString();
    {
        const QSignalBlocker blocker(countryComboBox);
        const int index = countryComboBox->findText(countryMng.getCountryName(code));
        countryComboBox->setCurrentIndex(index > 0 ? index : 0);
    }
    updateUI();
}

void PlayerLogoWidget::updateUI()
{
    QPixmap image(logoPathEditWidget->getPath());
    if (image.isNull()) {
        imgLabel->clear();
        return;
    }
    imgLabel->setPixmap(image.scaled(imgLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
