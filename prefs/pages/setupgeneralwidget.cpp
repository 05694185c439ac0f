/*
 * Offers the score format and the place where a game starts showing, with two different ways of
 * storing them. The score controls write through pagestore::store at once and send an event with
 * the change. The show-game-at controls write nothing while the page is open; the destructor hands
 * over their final values. The constructor builds, names and fills the controls before it connects
 * them, then calls setupUI once by hand to match the spin box to the loaded choice.
 */
#include "prefs/pages/setupgeneralwidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "prefs/pages/pagestore.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/uilib.h"

SetupGeneralWidget::SetupGeneralWidget(QWidget* parent)
    : BasicWidget(parent, 255, Qt::white)
{
    buildForm();
    languageChange();
    paintBackground = false;

    Settings* s = Settings::instance;
    // Returns before anything is loaded or connected, so what follows may use the settings freely.
    if (!s) return;
    ui.scoreInWhiteViewCheckBox->setChecked(s->score_white_view);
    connect(ui.scoreInWhiteViewCheckBox, &QCheckBox::toggled, this, &SetupGeneralWidget::whiteViewToggled);

    (s->score_unit_pawn ? ui.pawnScoreUnitRadioButton : ui.centipawnScoreUnitRadioButton)->setChecked(true);
    for (QRadioButton* button : {ui.pawnScoreUnitRadioButton, ui.centipawnScoreUnitRadioButton}) {
        // Uses clicked and not toggled: setChecked never emits it, and switching units toggles
        // both buttons but clicks just one, so a choice is stored once.
        connect(button, &QRadioButton::clicked, this, &SetupGeneralWidget::scoreUnitClicked);
    }

    ui.showGameAtComboBox->setCurrentIndex(s->showGameAtMoveMode);
    ui.showGameAtFixedMoveSpinBox->setValue(s->showGameAtMoveCustom);
    // The slot takes no argument and reads the index from the box itself, so it serves the signal
    // and the direct call below alike.
    connect(ui.showGameAtComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &SetupGeneralWidget::setupUI);
    // The index was set before the connection was made, so the signal has not run this slot yet.
    setupUI();
}

// The child controls can still be read here, because QWidget deletes its children after this body
// has finished.
SetupGeneralWidget::~SetupGeneralWidget()
{
    pagestore::keep(&Settings::showGameAtMoveMode, ui.showGameAtComboBox->currentIndex());
    pagestore::keep(&Settings::showGameAtMoveCustom, ui.showGameAtFixedMoveSpinBox->value());
}

void SetupGeneralWidget::buildForm()
{
    setObjectName("SetupGeneralWidget");
    setWindowIcon(IconLookup::icon(":/setting@2x.png"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();

    ui.label_2 = named<QLabel>(this, "label_2");
    auto* scoreRow = new QHBoxLayout();
    ui.pawnScoreUnitRadioButton = named<QRadioButton>(this, "pawnScoreUnitRadioButton");
    ui.centipawnScoreUnitRadioButton = named<QRadioButton>(this, "centipawnScoreUnitRadioButton");
    // The check box stands apart: the two units exclude each other only.
    ui.buttonGroup_2 = named<QButtonGroup>(this, "buttonGroup_2");
    // A button group is exclusive by default, so checking one unit unchecks the other;
    // scoreUnitClicked relies on this.
    ui.buttonGroup_2->addButton(ui.pawnScoreUnitRadioButton);
    ui.buttonGroup_2->addButton(ui.centipawnScoreUnitRadioButton);
    ui.scoreInWhiteViewCheckBox = named<QCheckBox>(this, "scoreInWhiteViewCheckBox");
    scoreRow->addWidget(ui.pawnScoreUnitRadioButton);
    scoreRow->addWidget(ui.centipawnScoreUnitRadioButton);
    scoreRow->addWidget(ui.scoreInWhiteViewCheckBox);
    scoreRow->addStretch();
    form->addRow(ui.label_2, scoreRow);

    ui.label_6 = named<QLabel>(this, "label_6");
    auto* showRow = new QHBoxLayout();
    ui.showGameAtComboBox = named<QComboBox>(this, "showGameAtComboBox");
    // The order is the stored value: 0 is start, 1 is end and 2 is the fixed ply that setupUI
    // tests for. Reordering would change the meaning of saved settings.
    ui.showGameAtComboBox->addItems({QString(), QString(), QString()});
    ui.showGameAtFixedMoveSpinBox = named<QSpinBox>(this, "showGameAtFixedMoveSpinBox");
    ui.showGameAtFixedMoveSpinBox->setRange(0, 10000);
    showRow->addWidget(ui.showGameAtComboBox);
    showRow->addWidget(ui.showGameAtFixedMoveSpinBox);
    showRow->addStretch();
    form->addRow(ui.label_6, showRow);

    layout->addLayout(form);
    layout->addStretch();
}

void SetupGeneralWidget::languageChange()
{
    setWindowTitle(tr("General"));
    ui.label_2->setText(tr("Score:"));
    ui.pawnScoreUnitRadioButton->setText(tr("Pawn unit"));
    ui.centipawnScoreUnitRadioButton->setText(tr("Centipawn"));
    ui.scoreInWhiteViewCheckBox->setText(tr("Score in white view"));
    ui.scoreInWhiteViewCheckBox->setToolTip(tr("score in white's perspective"));
    ui.label_6->setText(tr("Game starts showing at:"));
    ui.showGameAtComboBox->setItemText(0, tr("start"));
    ui.showGameAtComboBox->setItemText(1, tr("end"));
    ui.showGameAtComboBox->setItemText(2, tr("at a fixed ply"));
    ui.showGameAtFixedMoveSpinBox->setToolTip(tr("Show games at nth move"));
}

void SetupGeneralWidget::setupUI()
{
    // Hiding keeps the number: with ply 30 entered, a switch to "end" and back shows 30 again, and
    // the destructor stores it in either case.
    ui.showGameAtFixedMoveSpinBox->setVisible(ui.showGameAtComboBox->currentIndex() == 2);
}

void SetupGeneralWidget::scoreUnitClicked()
{
    // Serves both buttons by reading one of them. The group has switched by the time clicked
    // arrives, so a click on Centipawn finds the pawn button off and stores false.
    pagestore::store(&Settings::score_unit_pawn, ui.pawnScoreUnitRadioButton->isChecked(),
                     CustomEventType::scoreUnitChanged);
}

void SetupGeneralWidget::whiteViewToggled(bool checked)
{
    pagestore::store(&Settings::score_white_view, checked, CustomEventType::moveListContentChanged);
}
