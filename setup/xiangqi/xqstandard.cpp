#include "setup/xiangqi/xqstandard.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

XqStandard::XqStandard(QWidget* parent)
    : QWidget(parent)
{
    resize(458, 32);
    setToolTip(tr("Piece characters (difference on Bishop/Elephant, Knight/Horse) and ranks using for FEN and move "
                  "notation\nUCCI is the standard of UCCI protocol (BN)\nWiki is the standard in Wikipedia, World "
                  "Xiangqi Federation (WXF) and many books (EH)"));
    comboBox = new QComboBox(this);
    comboBox->setObjectName("comboBox");
    comboBox->addItems({tr("UCCI"), tr("Wiki"), tr("Custom")});
    charSetLabel = new QLabel(tr("Bishop/kNight:"), this);
    charSetLabel->setObjectName("charSetLabel");
    xqStandardCharSetRadioButton = new QRadioButton(tr("BN"), this);
    xqStandardCharSetRadioButton->setObjectName("xqStandardCharSetRadioButton");
    xqStandardCharSetRadioButton->setChecked(true);
    xqStandardCharSetRadioButton->setToolTip(
        tr("King=K, Advisor=A, Elephant/Bishop=B, Rook=R,Cannon=C, Horse/kNight=N, Pawn=P"));
    xqKABRCNPRadioButton = new QRadioButton(tr("EH"), this);
    xqKABRCNPRadioButton->setObjectName("xqKABRCNPRadioButton");
    xqKABRCNPRadioButton->setToolTip(
        tr("King=K, Advisor=A, Elephant/Bishop=E, Rook=R,Cannon=C, Horse/Knight=H, Pawn=P"));
    rankLabel = new QLabel(tr("Rank:"), this);
    rankLabel->setObjectName("rankLabel");
    xqRank0RB = new QRadioButton(tr("0 - 9"), this);
    xqRank0RB->setObjectName("xqRank0RB");
    xqRank0RB->setToolTip(tr("Rank range from 0 to 9, example a0e0"));
    xqRank1RB = new QRadioButton(tr("1 - 10"), this);
    xqRank1RB->setObjectName("xqRank1RB");
    xqRank1RB->setToolTip(tr("Rank range from 1 to 10, example a10d10"));

    charSetGroup = new QButtonGroup(this);
    charSetGroup->addButton(xqStandardCharSetRadioButton);
    charSetGroup->addButton(xqKABRCNPRadioButton);
    // Neither rank button is checked at start.
    rankGroup = new QButtonGroup(this);
    rankGroup->setExclusive(false);
    rankGroup->addButton(xqRank0RB);
    rankGroup->addButton(xqRank1RB);
    rankGroup->setExclusive(true);

    auto row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{comboBox, charSetLabel, xqStandardCharSetRadioButton,
                                                      xqKABRCNPRadioButton, rankLabel, xqRank0RB, xqRank1RB}) {
        row->addWidget(w);
    }
    row->addStretch();

    connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (!format) return;
        if (index == 0 || index == 1) {
            format->xqLetterSet = index;
            format->xqRankFromOne = false;
        }
        updateData(false);
        enableCustomControls();
    });
    for (QRadioButton* b : {xqStandardCharSetRadioButton, xqKABRCNPRadioButton, xqRank0RB, xqRank1RB}) {
        connect(b, &QRadioButton::clicked, this, [this]() { radioClicked(); });
    }

    comboBox->setEnabled(false);
    enableCustomControls();
}

XqStandard::~XqStandard() = default;

void XqStandard::enableCustomControls()
{
    const bool custom = comboBox->currentIndex() == 2;
    for (QWidget* w : std::initializer_list<QWidget*>{charSetLabel, xqStandardCharSetRadioButton,
                                                      xqKABRCNPRadioButton, rankLabel, xqRank0RB, xqRank1RB}) {
        w->setEnabled(custom);
    }
}

void XqStandard::radioClicked()
{
    if (format && comboBox->currentIndex() == 2) {
        format->xqLetterSet = xqStandardCharSetRadioButton->isChecked() ? 0 : 1;
        format->xqRankFromOne = xqRank1RB->isChecked();
    }
    emit signalDataChanged();
}

void XqStandard::updateData(quorvel::MoveFormat& bound, bool editable)
{
    format = &bound;
    updateData(true);
    enableCustomControls();
    comboBox->setEnabled(editable);
}

void XqStandard::updateData(bool withPreset)
{
    if (!format) return;
    if (withPreset) {
        const QSignalBlocker blocker(comboBox);
        comboBox->setCurrentIndex(format->xqRankFromOne ? 2 : (format->xqLetterSet == 1 ? 1 : 0));
    }
    {
        const QSignalBlocker blocker(charSetGroup);
        (format->xqLetterSet == 0 ? xqStandardCharSetRadioButton : xqKABRCNPRadioButton)->setChecked(true);
    }
    {
        const QSignalBlocker blocker(rankGroup);
        (format->xqRankFromOne ? xqRank1RB : xqRank0RB)->setChecked(true);
    }
}
