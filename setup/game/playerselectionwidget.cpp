#include "setup/game/playerselectionwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/configs/configmng.h"
#include "engine/player/player.h"
#include "game/mng/analysisgamemng.h"
#include "setup/engines/engineoptionwidget.h"
#include "uikit/country/countrymng.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/paths/patheditwidget.h"

namespace {

// The resource picture, or the theme's icon of that name where the project
// has none.
QIcon iconOr(const QString& resource, const char* freedesktop)
{
    QIcon icon = IconLookup::icon(resource);
    if (icon.availableSizes().isEmpty()) icon = QIcon::fromTheme(QString::fromLatin1(freedesktop));
    return icon;
}

}  // namespace

PlayerSelectionWidget::PlayerSelectionWidget(QWidget* parent)
    : BasicWidget(parent, 0, Qt::white)
{
    buildForm();
    setupComboBoxes();
    countryComboBox->addItem(QString());
    countryComboBox->addItems(countryMng.countryNames);
    engineOptionWidget->setVisible(false);
    logoPathEditWidget->browseMode = 1;
    logoPathEditWidget->setImageFilter();
    logoPathEditWidget->showCheckBox(false);

    connect(optionToolButton, &QToolButton::clicked, this, [this]() {
        engineOptionWidget->setVisible(engineOptionWidget->isHidden());
        emit signalHeightChanged();
    });
    connect(playerComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PlayerSelectionWidget::playerChanged);
}

PlayerSelectionWidget::~PlayerSelectionWidget() = default;

void PlayerSelectionWidget::buildForm()
{
    sideLabel = new QLabel(this);
    sideLabel->setObjectName("sideLabel");
    sideLabel->setMinimumWidth(60);
    playerComboBox = new QComboBox(this);
    playerComboBox->setObjectName("playerComboBox");
    playerComboBox->setMinimumContentsLength(16);
    optionToolButton = new QToolButton(this);
    optionToolButton->setObjectName("optionToolButton");
    optionToolButton->setText("...");
    optionToolButton->setIcon(iconOr(":/fix.png", "configure"));
    timerLabel = new QLabel(this);
    timerLabel->setObjectName("timerLabel");
    timerIdComboBox = new QComboBox(this);
    timerIdComboBox->setObjectName("timerIdComboBox");
    timerIdComboBox->addItems({"1", "2", "3", "4", "5"});
    timerIdComboBox->setStyleSheet("QComboBox {background-color:#ffc8ff;}");
    humanNameLabel = new QLabel(this);
    humanNameLabel->setObjectName("humanNameLabel");
    humanNameLineEdit = new QLineEdit(this);
    humanNameLineEdit->setObjectName("humanNameLineEdit");
    countryLabel = new QLabel(this);
    countryLabel->setObjectName("countryLabel");
    countryComboBox = new QComboBox(this);
    countryComboBox->setObjectName("countryComboBox");
    countryComboBox->setMinimumWidth(80);
    countryComboBox->setMaximumWidth(180);
    logoLabel = new QLabel(this);
    logoLabel->setObjectName("logoLabel");
    logoPathEditWidget = new PathEditWidget(this);
    logoPathEditWidget->setObjectName("logoPathEditWidget");
    engineOptionWidget = new EngineOptionWidget(this);
    engineOptionWidget->setEmbededMode(true);
    engineOptionWidget->setObjectName("engineOptionWidget");
    engineOptionWidget->setFixedHeight(180);

    auto row = new QHBoxLayout;
    row->addWidget(sideLabel);
    row->addWidget(playerComboBox, 1);
    row->addWidget(optionToolButton);
    row->addWidget(timerLabel);
    row->addWidget(timerIdComboBox);

    auto human = new QGridLayout;
    human->addWidget(humanNameLabel, 0, 0);
    human->addWidget(humanNameLineEdit, 0, 1);
    human->addWidget(countryLabel, 0, 2);
    human->addWidget(countryComboBox, 0, 3);
    human->addWidget(logoLabel, 1, 0);
    human->addWidget(logoPathEditWidget, 1, 1, 1, 3);

    auto whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addLayout(row);
    whole->addLayout(human);
    whole->addWidget(engineOptionWidget);
    languageChange();
}

void PlayerSelectionWidget::languageChange()
{
    playerComboBox->setItemText(0, tr("<Human>"));
    timerLabel->setText(tr("Timer id:"));
    timerIdComboBox->setToolTip(tr("Time Id"));
    humanNameLabel->setText(tr("Name:"));
    countryLabel->setText(tr("Country:"));
    logoLabel->setText(tr("Logo:"));
    sideLabel->setText(side == quorvel::Side::black ? tr("Black:") : tr("White:"));
}

void PlayerSelectionWidget::setupComboBoxes()
{
    {
        const QSignalBlocker blocker(playerComboBox);
        playerComboBox->clear();
        playerComboBox->addItem(tr("<Human>"));
        for (const quorvel::Config* config : quorvel::configMng.configList(quorvel::chessVariant)) {
            const QString name = QString::fromStdString(config->name);
            playerComboBox->addItem(name);
            engineNames.append(name);
        }
        playerComboBox->setCurrentIndex(0);
    }
    updateUi();
}

void PlayerSelectionWidget::setup(const QString& selection, const QString& name, const QString& countryCode,
                                  const QString& logoPath, quorvel::Side newSide)
{
    side = newSide;
    humanNameLineEdit->setText(name);
    const int country = countryComboBox->findText(countryMng.getCountryName(countryCode));
    countryComboBox->setCurrentIndex(country > 0 ? country : 0);
    engineOptionWidget->setVisible(false);
    logoPathEditWidget->setPath(logoPath);
    if (!selection.isEmpty() && engineNames.contains(selection)) {
        playerComboBox->setCurrentText(selection);
    } else {
        playerComboBox->setCurrentIndex(0);
    }
    updateForTimer();
    updateUi();
}

void PlayerSelectionWidget::playerChanged(int index)
{
    if (index > 0) engineOptionWidget->updateWithEngineName(playerComboBox->currentText().toStdString());
    updateUi();
    emit signalHeightChanged();
}

void PlayerSelectionWidget::updateUi()
{
    const bool human = playerComboBox->currentIndex() <= 0;
    optionToolButton->setVisible(!human);
    if (human) engineOptionWidget->setVisible(false);
    sideLabel->setText(side == quorvel::Side::black ? tr("Black:") : tr("White:"));
    for (QWidget* w : std::initializer_list<QWidget*>{humanNameLabel, humanNameLineEdit, countryLabel,
                                                      countryComboBox, logoLabel, logoPathEditWidget}) {
        w->setVisible(human);
    }
}

void PlayerSelectionWidget::updateForTimer()
{
    const bool multi = gameMng.timeControllerRecord.multimode == quorvel::MultiType::multi;
    timerLabel->setVisible(multi);
    timerIdComboBox->setVisible(multi);
}

QString PlayerSelectionWidget::currentSelection() const
{
    if (playerComboBox->currentIndex() > 0) return playerComboBox->currentText();
    const QString typed = humanNameLineEdit->text();
    if (typed.isEmpty()) return QString::fromStdString(quorvel::Human::humanName);
    return QString::fromStdString(quorvel::Human::createHumanName(typed.toStdString()));
}

QString PlayerSelectionWidget::humanName() const
{
    return humanNameLineEdit->text();
}

QString PlayerSelectionWidget::humanCountryCode() const
{
    return countryMng.getCode(countryComboBox->currentText());
}

QString PlayerSelectionWidget::humanLogo() const
{
    return logoPathEditWidget->getPath();
}

int PlayerSelectionWidget::getTimerId() const
{
    return timerIdComboBox->currentIndex();
}

QSize PlayerSelectionWidget::sizeHint() const
{
    int height = optionToolButton->sizeHint().height() + 4;
    if (!engineOptionWidget->isHidden()) height += engineOptionWidget->height();
    return QSize(width(), height);
}
