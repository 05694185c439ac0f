/*
 * Edits the letter set and rank numbering of a MoveFormat through a preset box and two pairs of
 * radio buttons. updateData() with a format binds it by address, so the format must outlive its
 * use here. From then on a preset, or a radio click under Custom, writes straight into it. The
 * bool overload carries values the other way, from the format to the controls. Box indexes 0 and 1
 * double as xqLetterSet values; 2 is Custom and changes nothing by itself.
 */
#include "setup/xiangqi/xqstandard.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"

XqStandard::XqStandard(QWidget* parent)
    : QWidget(parent)
{
    resize(458, 32);
    ui.comboBox = named<QComboBox>(this, "comboBox");
    // The three items must exist before languageChange(), which sets their texts by index.
    ui.comboBox->addItems({QString(), QString(), QString()});
    ui.charSetLabel = named<QLabel>(this, "charSetLabel");
    ui.xqStandardCharSetRadioButton = named<QRadioButton>(this, "xqStandardCharSetRadioButton");
    ui.xqStandardCharSetRadioButton->setChecked(true);
    ui.xqKABRCNPRadioButton = named<QRadioButton>(this, "xqKABRCNPRadioButton");
    ui.rankLabel = named<QLabel>(this, "rankLabel");
    ui.xqRank0RB = named<QRadioButton>(this, "xqRank0RB");
    ui.xqRank1RB = named<QRadioButton>(this, "xqRank1RB");

    // Radio buttons with one parent exclude each other by default. Two groups keep a choice of
    // letters from clearing the choice of ranks.
    charSetGroup = new QButtonGroup(this);
    charSetGroup->addButton(ui.xqStandardCharSetRadioButton);
    charSetGroup->addButton(ui.xqKABRCNPRadioButton);
    // Neither rank button is checked at start.
    rankGroup = new QButtonGroup(this);
    rankGroup->setExclusive(false);
    rankGroup->addButton(ui.xqRank0RB);
    rankGroup->addButton(ui.xqRank1RB);
    rankGroup->setExclusive(true);

    auto row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    formrows::add(row, {ui.comboBox, ui.charSetLabel, ui.xqStandardCharSetRadioButton, ui.xqKABRCNPRadioButton,
                        ui.rankLabel, ui.xqRank0RB, ui.xqRank1RB});
    row->addStretch();
    languageChange();

    connect(ui.comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (!format) return;
        // Both presets count ranks from 0. Custom leaves the format alone, so it starts from the
        // values of the preset before it.
        if (index == 0 || index == 1) {
            format->xqLetterSet = index;
            format->xqRankFromOne = false;
        }
        // False leaves the box as chosen. With true, picking Custom on a format that equals a
        // preset would jump straight back to that preset.
        updateData(false);
        enableCustomControls();
    });
    for (QRadioButton* b : {ui.xqStandardCharSetRadioButton, ui.xqKABRCNPRadioButton, ui.xqRank0RB, ui.xqRank1RB}) {
        // Unlike toggled, clicked is not emitted by setChecked(), so filling the buttons from the
        // format does not come back here as an edit.
        connect(b, &QRadioButton::clicked, this, [this]() { radioClicked(); });
    }

    // The box stays disabled until a format is bound.
    ui.comboBox->setEnabled(false);
    enableCustomControls();
}

void XqStandard::languageChange()
{
    setToolTip(tr("Piece characters (difference on Bishop/Elephant, Knight/Horse) and ranks using for FEN and move "
                  "notation\nUCCI is the standard of UCCI protocol (BN)\nWiki is the standard in Wikipedia, World "
                  "Xiangqi Federation (WXF) and many books (EH)"));
    ui.comboBox->setItemText(0, tr("UCCI"));
    ui.comboBox->setItemText(1, tr("Wiki"));
    ui.comboBox->setItemText(2, tr("Custom"));
    ui.charSetLabel->setText(tr("Bishop/kNight:"));
    ui.xqStandardCharSetRadioButton->setText(tr("BN"));
    ui.xqStandardCharSetRadioButton->setToolTip(
        tr("King=K, Advisor=A, Elephant/Bishop=B, Rook=R,Cannon=C, Horse/kNight=N, Pawn=P"));
    ui.xqKABRCNPRadioButton->setText(tr("EH"));
    ui.xqKABRCNPRadioButton->setToolTip(
        tr("King=K, Advisor=A, Elephant/Bishop=E, Rook=R,Cannon=C, Horse/Knight=H, Pawn=P"));
    ui.rankLabel->setText(tr("Rank:"));
    ui.xqRank0RB->setText(tr("0 - 9"));
    ui.xqRank0RB->setToolTip(tr("Rank range from 0 to 9, example a0e0"));
    ui.xqRank1RB->setText(tr("1 - 10"));
    ui.xqRank1RB->setToolTip(tr("Rank range from 1 to 10, example a10d10"));
}

XqStandard::~XqStandard() = default;

void XqStandard::changeEvent(QEvent* event)
{
    // Qt sends this event when a translator is installed or removed, so the row updates its texts
    // without help from its host.
    if (event->type() == QEvent::LanguageChange) languageChange();
    QWidget::changeEvent(event);
}

void XqStandard::enableCustomControls()
{
    const bool custom = ui.comboBox->currentIndex() == 2;
    for (QWidget* w : std::initializer_list<QWidget*>{ui.charSetLabel, ui.xqStandardCharSetRadioButton,
                                                      ui.xqKABRCNPRadioButton, ui.rankLabel, ui.xqRank0RB, ui.xqRank1RB}) {
        w->setEnabled(custom);
    }
}

// Reads both pairs at once: BN stores letter set 0, EH stores 1.
void XqStandard::radioClicked()
{
    if (format && ui.comboBox->currentIndex() == 2) {
        format->xqLetterSet = ui.xqStandardCharSetRadioButton->isChecked() ? 0 : 1;
        format->xqRankFromOne = ui.xqRank1RB->isChecked();
    }
    emit signalDataChanged();
}

void XqStandard::updateData(quorvel::MoveFormat& bound, bool editable)
{
    format = &bound;
    // Sets the box first, because enableCustomControls() reads its index. The call there is needed
    // since the blocked box does not run its handler.
    updateData(true);
    enableCustomControls();
    ui.comboBox->setEnabled(editable);
}

void XqStandard::updateData(bool withPreset)
{
    if (!format) return;
    if (withPreset) {
        const QSignalBlocker blocker(ui.comboBox);
        // The preset is derived, not stored. Ranks from 1 mean Custom with either letter set;
        // otherwise letter set 1 gives Wiki and any other UCCI. A Custom choice whose values equal
        // a preset therefore shows as that preset on the next binding.
        ui.comboBox->setCurrentIndex(format->xqRankFromOne ? 2 : (format->xqLetterSet == 1 ? 1 : 0));
    }
    {
        // Checking one button clears its partner through the exclusive group, so only the one to
        // switch on is set.
        const QSignalBlocker blocker(charSetGroup);
        (format->xqLetterSet == 0 ? ui.xqStandardCharSetRadioButton : ui.xqKABRCNPRadioButton)->setChecked(true);
    }
    {
        const QSignalBlocker blocker(rankGroup);
        (format->xqRankFromOne ? ui.xqRank1RB : ui.xqRank0RB)->setChecked(true);
    }
}
