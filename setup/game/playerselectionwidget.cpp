/*
 * Lets the user pick a human or an engine for one side and reports the choice as a player string.
 * Row 0 of the player list is the human and the rows after it are engine configurations, and the
 * rest of the widget follows from that index. setup() fills the fields for a side; a change of the
 * index then runs playerChanged(), which loads the engine's options and lets updateUi() show the
 * matching fields. The owner reads the result through the getters and calls updateForTimer() when
 * the time control mode changes.
 */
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
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"

namespace {

// The resource picture, or the theme's icon of that name where the project
// has none.
QIcon iconOr(const QString& resource, const char* freedesktop)
{
    QIcon icon = IconLookup::icon(resource);
    // An icon made from a missing file need not be null, so the test asks whether it has any
    // picture sizes.
    if (icon.availableSizes().isEmpty()) icon = QIcon::fromTheme(QString::fromLatin1(freedesktop));
    return icon;
}

}  // namespace

PlayerSelectionWidget::PlayerSelectionWidget(QWidget* parent)
    : BasicWidget(parent, 0, Qt::white)
{
    buildForm();
    // Runs before the index signal is connected below, so filling the list cannot reach
    // playerChanged().
    setupComboBoxes();
    ui.countryComboBox->addItem(QString());
    ui.countryComboBox->addItems(countryMng.countryNames);
    ui.engineOptionWidget->setVisible(false);
    ui.logoPathEditWidget->browseMode = 1;
    ui.logoPathEditWidget->setImageFilter();
    ui.logoPathEditWidget->showCheckBox(false);

    connect(ui.optionToolButton, &QToolButton::clicked, this, [this]() {
        // isHidden() tells whether the table itself was hidden; isVisible() would also be false
        // whenever a parent is not shown. The signal tells listeners that sizeHint() has a new
        // value.
        ui.engineOptionWidget->setVisible(ui.engineOptionWidget->isHidden());
        emit signalHeightChanged();
    });
    connect(ui.playerComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PlayerSelectionWidget::playerChanged);
}

PlayerSelectionWidget::~PlayerSelectionWidget() = default;

void PlayerSelectionWidget::buildForm()
{
    ui.sideLabel = named<QLabel>(this, "sideLabel");
    ui.sideLabel->setMinimumWidth(60);
    ui.playerComboBox = named<QComboBox>(this, "playerComboBox");
    ui.playerComboBox->setMinimumContentsLength(16);
    ui.optionToolButton = named<QToolButton>(this, "optionToolButton");
    ui.optionToolButton->setText("...");
    ui.optionToolButton->setIcon(iconOr(":/fix.png", "configure"));
    ui.timerLabel = named<QLabel>(this, "timerLabel");
    ui.timerIdComboBox = named<QComboBox>(this, "timerIdComboBox");
    ui.timerIdComboBox->addItems({"1", "2", "3", "4", "5"});
    ui.timerIdComboBox->setStyleSheet("QComboBox {background-color:#ffc8ff;}");
    ui.humanNameLabel = named<QLabel>(this, "humanNameLabel");
    ui.humanNameLineEdit = named<QLineEdit>(this, "humanNameLineEdit");
    ui.countryLabel = named<QLabel>(this, "countryLabel");
    ui.countryComboBox = named<QComboBox>(this, "countryComboBox");
    ui.countryComboBox->setMinimumWidth(80);
    ui.countryComboBox->setMaximumWidth(180);
    ui.logoLabel = named<QLabel>(this, "logoLabel");
    ui.logoPathEditWidget = named<PathEditWidget>(this, "logoPathEditWidget");
    ui.engineOptionWidget = named<EngineOptionWidget>(this, "engineOptionWidget");
    ui.engineOptionWidget->setEmbededMode(true);
    // sizeHint() adds this height while the table is open.
    ui.engineOptionWidget->setFixedHeight(180);

    auto row = new QHBoxLayout;
    row->addWidget(ui.sideLabel);
    row->addWidget(ui.playerComboBox, 1);
    row->addWidget(ui.optionToolButton);
    row->addWidget(ui.timerLabel);
    row->addWidget(ui.timerIdComboBox);

    auto human = new QGridLayout;
    human->addWidget(ui.humanNameLabel, 0, 0);
    human->addWidget(ui.humanNameLineEdit, 0, 1);
    human->addWidget(ui.countryLabel, 0, 2);
    human->addWidget(ui.countryComboBox, 0, 3);
    human->addWidget(ui.logoLabel, 1, 0);
    human->addWidget(ui.logoPathEditWidget, 1, 1, 1, 3);

    auto whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addLayout(row);
    whole->addLayout(human);
    whole->addWidget(ui.engineOptionWidget);
    languageChange();
}

void PlayerSelectionWidget::languageChange()
{
    // During buildForm() the list is still empty and this call does nothing; setupComboBoxes()
    // then adds the row with the same text. Later calls rename row 0, which therefore has to stay
    // the human.
    ui.playerComboBox->setItemText(0, tr("<Human>"));
    ui.timerLabel->setText(tr("Timer id:"));
    ui.timerIdComboBox->setToolTip(tr("Time Id"));
    ui.humanNameLabel->setText(tr("Name:"));
    ui.countryLabel->setText(tr("Country:"));
    ui.logoLabel->setText(tr("Logo:"));
    ui.sideLabel->setText(side == quorvel::Side::black ? tr("Black:") : tr("White:"));
}

void PlayerSelectionWidget::setupComboBoxes()
{
    {
        // clear() and the first addItem() change the current index; unblocked, a refill would run
        // playerChanged() on a half-filled list. As the signal is lost, updateUi() is called by
        // hand below.
        const QSignalBlocker blocker(ui.playerComboBox);
        ui.playerComboBox->clear();
        ui.playerComboBox->addItem(tr("<Human>"));
        // Only configurations of the current variant are offered, so the list has to be refilled
        // after the variant changes.
        for (const quorvel::Config* config : quorvel::configMng.configList(quorvel::chessVariant)) {
            const QString name = QString::fromStdString(config->name);
            ui.playerComboBox->addItem(name);
            engineNames.append(name);
        }
        ui.playerComboBox->setCurrentIndex(0);
    }
    updateUi();
}

void PlayerSelectionWidget::setup(const QString& selection, const QString& name, const QString& countryCode,
                                  const QString& logoPath, quorvel::Side newSide)
{
    // Set first, because choosing a player below can run updateUi(), which reads it for the side
    // label.
    side = newSide;
    ui.humanNameLineEdit->setText(name);
    const int country = ui.countryComboBox->findText(countryMng.getCountryName(countryCode));
    ui.countryComboBox->setCurrentIndex(country > 0 ? country : 0);
    ui.engineOptionWidget->setVisible(false);
    ui.logoPathEditWidget->setPath(logoPath);
    // A name that is not in the engine list, such as a human's or that of a removed engine,
    // selects the human row instead.
    if (!selection.isEmpty() && engineNames.contains(selection)) {
        ui.playerComboBox->setCurrentText(selection);
    } else {
        ui.playerComboBox->setCurrentIndex(0);
    }
    updateForTimer();
    // Needed although playerChanged() also calls it: when the index stays the same, say from 0 to
    // 0, no signal comes and the side label would keep its old text.
    updateUi();
}

void PlayerSelectionWidget::playerChanged(int index)
{
    // Row 0 is the human and -1 means no selection; neither has engine options to load.
    if (index > 0) ui.engineOptionWidget->updateWithEngineName(ui.playerComboBox->currentText().toStdString());
    updateUi();
    emit signalHeightChanged();
}

void PlayerSelectionWidget::updateUi()
{
    // An empty list has index -1 and counts as human too.
    const bool human = ui.playerComboBox->currentIndex() <= 0;
    ui.optionToolButton->setVisible(!human);
    // The table is only ever closed here, never opened, so it stays open when the user switches
    // from one engine to another.
    if (human) ui.engineOptionWidget->setVisible(false);
    ui.sideLabel->setText(side == quorvel::Side::black ? tr("Black:") : tr("White:"));
    // The element type is spelled out because the pointers have different widget classes, from
    // which no common type can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{ui.humanNameLabel, ui.humanNameLineEdit, ui.countryLabel,
                                                      ui.countryComboBox, ui.logoLabel, ui.logoPathEditWidget}) {
        w->setVisible(human);
    }
}

void PlayerSelectionWidget::updateForTimer()
{
    // Reads the mode once from the global game manager; nothing here watches it, so a later change
    // shows only after another call.
    const bool multi = gameMng.timeControllerRecord.multimode == quorvel::MultiType::multi;
    ui.timerLabel->setVisible(multi);
    ui.timerIdComboBox->setVisible(multi);
}

// Gives one string for either kind of player: the configuration name for an engine,
// Human::humanName for a human with no name typed, and otherwise the typed name passed through
// createHumanName(). humanName() returns the raw text instead.
QString PlayerSelectionWidget::currentSelection() const
{
    if (ui.playerComboBox->currentIndex() > 0) return ui.playerComboBox->currentText();
    const QString typed = ui.humanNameLineEdit->text();
    if (typed.isEmpty()) return QString::fromStdString(quorvel::Human::humanName);
    return QString::fromStdString(quorvel::Human::createHumanName(typed.toStdString()));
}

QString PlayerSelectionWidget::humanName() const
{
    return ui.humanNameLineEdit->text();
}

QString PlayerSelectionWidget::humanCountryCode() const
{
    return countryMng.getCode(ui.countryComboBox->currentText());
}

QString PlayerSelectionWidget::humanLogo() const
{
    return ui.logoPathEditWidget->getPath();
}

int PlayerSelectionWidget::getTimerId() const
{
    // Zero-based, one less than the number shown: the entry "3" gives 2. The value is returned
    // even while the box is hidden, so the caller has to check for the multi mode.
    return ui.timerIdComboBox->currentIndex();
}

void PlayerSelectionWidget::focusPlayerChoice()
{
    ui.playerComboBox->setFocus();
}

QSize PlayerSelectionWidget::sizeHint() const
{
    // The height is that of the button plus 4, and the option table's 180 when it is open: a
    // button of 24 gives 28 closed and 208 open. The width is the current one, so the hint asks
    // for no change sideways.
    int height = ui.optionToolButton->sizeHint().height() + 4;
    if (!ui.engineOptionWidget->isHidden()) height += ui.engineOptionWidget->height();
    return QSize(width(), height);
}
