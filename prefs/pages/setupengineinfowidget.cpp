/*
 * Builds a form for the engine output tables and ties its controls to the shared Settings object.
 * The constructor runs in a fixed order: create the controls, give them their texts, then load the
 * stored values and connect the signals. From then on an edit goes straight from the control's
 * signal through pagestore::store into one Settings member. The font, size and line count edits
 * also pass an event; the three check boxes pass none.
 */
#include "prefs/pages/setupengineinfowidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "prefs/pages/pagestore.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"


SetupEngineInfoWidget::SetupEngineInfoWidget(QWidget* parent)
    : BasicWidget(parent, 255, Qt::white)
{
    // Must come first: languageChange and connectControls both use the ui pointers that this call
    // fills.
    buildForm();
    languageChange();
    paintBackground = false;
    connectControls();
}

void SetupEngineInfoWidget::buildForm()
{
    setObjectName("SetupEngineInfoWidget");
    setWindowIcon(IconLookup::icon(":/engininfo.png"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();

    ui.label_22 = named<QLabel>(this, "label_22");
    ui.engineInfoFontComboBox = named<QComboBox>(this, "engineInfoFontComboBox");
    // Two placeholder entries, because setItemText changes an existing entry and does nothing for
    // an index that is not there. languageChange names them.
    ui.engineInfoFontComboBox->addItems({QString(), QString()});
    ui.label_2 = named<QLabel>(this, "label_2");
    ui.evalFontSizeSpinBox = named<QSpinBox>(this, "evalFontSizeSpinBox");
    // A spin box clamps what it is given: a stored size of 0 would show as 1, and the setting
    // itself stays 0 until the user edits the box.
    ui.evalFontSizeSpinBox->setRange(1, 200);
    ui.label_23 = named<QLabel>(this, "label_23");
    ui.maxInfoLineSpinBox = named<QSpinBox>(this, "maxInfoLineSpinBox");
    ui.maxInfoLineSpinBox->setRange(0, 1000);
    ui.engineInfoOneLinePVCheckBox = named<QCheckBox>(this, "engineInfoOneLinePVCheckBox");
    form->addRow(ui.label_22, formrows::row({ui.engineInfoFontComboBox, ui.label_2, ui.evalFontSizeSpinBox, ui.label_23,
                                             ui.maxInfoLineSpinBox, ui.engineInfoOneLinePVCheckBox},
                                            8));

    ui.label_3 = named<QLabel>(this, "label_3");
    auto* pvRow = new QHBoxLayout();
    ui.twoPvCheckBox = named<QCheckBox>(this, "twoPvCheckBox");
    ui.pvTooltipCheckBox = named<QCheckBox>(this, "pvTooltipCheckBox");
    pvRow->addWidget(ui.twoPvCheckBox);
    pvRow->addWidget(ui.pvTooltipCheckBox);
    pvRow->addStretch();
    form->addRow(ui.label_3, pvRow);

    layout->addLayout(form);
    layout->addStretch();
}

// Sets texts only, never values or selections, so it can run again without changing a setting.
// When called from the constructor it runs this class's version, as virtual calls there do.
void SetupEngineInfoWidget::languageChange()
{
    setWindowTitle(tr("Engine Info Panel"));
    ui.label_22->setText(tr("Font:"));
    ui.engineInfoFontComboBox->setItemText(0, tr("Arial"));
    ui.engineInfoFontComboBox->setItemText(1, tr("Times"));
    ui.label_2->setText(tr("size:"));
    ui.label_23->setText(tr("Max lines:"));
    ui.engineInfoOneLinePVCheckBox->setText(tr("One line PV"));
    ui.engineInfoOneLinePVCheckBox->setToolTip(tr("Show PV as one line only, useful when turning on piece figures"));
    ui.label_3->setText(tr("PV board:"));
    ui.twoPvCheckBox->setText(tr("Two"));
    ui.pvTooltipCheckBox->setText(tr("Show board tooltips"));
}

void SetupEngineInfoWidget::connectControls()
{
    using pagestore::store;
    const Settings* s = Settings::instance;
    // Without settings the page still appears with its texts, but no control is connected and
    // edits go nowhere.
    if (!s) return;
    // The lambdas copy this number, since they run long after this method has returned.
    const int font = CustomEventType::evalTableFontChanged;
    // Each control is filled before it is connected: building writes nothing.
    ui.engineInfoFontComboBox->setCurrentIndex(s->eval_fontType != 0 ? 1 : 0);
    // A stored type other than 0 selects the second entry, so 3 shows as index 1; the member keeps
    // 3 until the user picks another font.
    connect(ui.engineInfoFontComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [font](int index) { store(&Settings::eval_fontType, index, font); });
    ui.evalFontSizeSpinBox->setValue(s->eval_fontSize);
    connect(ui.evalFontSizeSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            [font](int value) { store(&Settings::eval_fontSize, value, font); });
    ui.maxInfoLineSpinBox->setValue(s->eval_count);
    connect(ui.maxInfoLineSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            [font](int value) { store(&Settings::eval_count, value, font); });
    ui.engineInfoOneLinePVCheckBox->setChecked(s->eval_oneLinePV != 0);
    // This member is kept as a number, hence 1 or 0, while the two PV board members below take the
    // bool itself.
    connect(ui.engineInfoOneLinePVCheckBox, &QCheckBox::toggled, this,
            [](bool on) { store(&Settings::eval_oneLinePV, on ? 1 : 0); });
    ui.twoPvCheckBox->setChecked(s->pv_two);
    connect(ui.twoPvCheckBox, &QCheckBox::toggled, this, [](bool on) { store(&Settings::pv_two, on); });
    ui.pvTooltipCheckBox->setChecked(s->pv_tooltip);
    connect(ui.pvTooltipCheckBox, &QCheckBox::toggled, this, [](bool on) { store(&Settings::pv_tooltip, on); });
}
