/*
 * Lets the user edit one mark style through a row of controls that write straight into the
 * caller's record. The constructor builds the row and its texts but leaves it unbound, so edits
 * have no effect until setupPointers() supplies the record. From then on each handler changes one
 * field and ends in save().
 */
#include "prefs/pages/movemarkselectorwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include "prefs/pages/pagestore.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/markstyle.h"
#include "uikit/widgets/clickablelabel.h"

MoveMarkSelectorWidget::MoveMarkSelectorWidget(QWidget* parent) : QWidget(parent)
{
    buildForm();
    setTexts();
}

void MoveMarkSelectorWidget::buildForm()
{
    setObjectName("MoveMarkSelectorWidget");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    ui.comboBox = named<QComboBox>(this, "comboBox");
    // Four empty items reserve the indexes that setTexts() fills; the index is the value stored as
    // the style.
    ui.comboBox->addItems({QString(), QString(), QString(), QString()});
    ui.scaleLabel = named<QLabel>(this, "scaleLabel");
    ui.spinBox = named<QSpinBox>(this, "spinBox");
    ui.spinBox->setRange(1, 200);
    ui.spinBox->setSuffix("%");
    ui.markLabel = named<QLabel>(this, "markLabel");
    ui.moveColorLabel = pagestore::swatch(this, "moveColorLabel");
    ui.borderLabel = named<QLabel>(this, "borderLabel");
    ui.borderColorLabel = pagestore::swatch(this, "borderColorLabel");
    ui.checkBox = named<QCheckBox>(this, "checkBox");
    formrows::add(row, {ui.comboBox, ui.scaleLabel, ui.spinBox, ui.markLabel, ui.moveColorLabel, ui.borderLabel,
                        ui.borderColorLabel, ui.checkBox});
}

// Set once: the settings pages keep their first language.
void MoveMarkSelectorWidget::setTexts()
{
    ui.comboBox->setItemText(0, tr("Circle"));
    ui.comboBox->setItemText(1, tr("Square"));
    ui.comboBox->setItemText(2, tr("Corners"));
    ui.comboBox->setItemText(3, tr("Dot-Circle"));
    ui.scaleLabel->setText(tr("scale:"));
    ui.spinBox->setToolTip(tr("Size scale [1-200]"));
    ui.markLabel->setText(tr("mark:"));
    ui.borderLabel->setText(tr("border:"));
    ui.checkBox->setText(tr("gradient"));
}

void MoveMarkSelectorWidget::setupPointers(MarkStyleRec& record)
{
    // A second call is ignored, since it would connect every control twice.
    if (rec) return;
    rec = &record;
    // A style outside 0 to 3 shows no selection: 7 gives index -1, and the record keeps 7 until
    // the user picks an item. The controls are filled before they are connected, so loading saves
    // nothing.
    ui.comboBox->setCurrentIndex(rec->style >= 0 && rec->style < 4 ? rec->style : -1);
    ui.spinBox->setValue(rec->percent);
    ui.checkBox->setChecked(rec->gradient);
    connect(ui.comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (i < 0) return;
        rec->style = i;
        save();
    });
    connect(ui.spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) {
        rec->percent = v;
        save();
    });
    connect(ui.checkBox, &QCheckBox::toggled, this, [this](bool on) {
        rec->gradient = on;
        save();
    });
    // No extra save is asked of bindSwatch(), because the callback runs save() anyway.
    pagestore::bindSwatch(this, ui.moveColorLabel, rec->color, false, [this] { save(); });
    pagestore::bindSwatch(this, ui.borderColorLabel, rec->border, false, [this] { save(); });
}

void MoveMarkSelectorWidget::save()
{
    // The settings are saved and the event is sent before dataChanged(), so its receivers find the
    // edit already stored.
    pagestore::saveAndEmit(CustomEventType::moveMarkChanged);
    emit dataChanged();
}
