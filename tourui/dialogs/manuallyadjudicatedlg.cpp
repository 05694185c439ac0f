#include "tourui/dialogs/manuallyadjudicatedlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "engine/player/player.h"
#include "game/tourmng/tourmng.h"
#include "uikit/lib/uilib.h"

ManuallyAdjudicateDlg::ManuallyAdjudicateDlg(int recordIndex_, QWidget* parent)
    : MyDialog(parent, QString()), recordIndex(recordIndex_)
{
    setWindowTitle(tr("Manual Adjudication"));
    resize(425, 186);
    auto layout = new QVBoxLayout(this);

    gameTitleLabel = new QLabel(this);
    gameTitleLabel->setObjectName("gameTitleLabel");
    QFont bold = gameTitleLabel->font();
    bold.setWeight(75);
    gameTitleLabel->setFont(bold);
    gameTitleLabel->setAlignment(Qt::AlignCenter);
    gameTitleLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(gameTitleLabel);

    infoLabel = new QLabel(this);
    infoLabel->setObjectName("infoLabel");
    infoLabel->setAlignment(Qt::AlignCenter);
    infoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(infoLabel);

    label = new QLabel(tr("Adjudicate to result:"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);

    auto radioRow = new QHBoxLayout;
    radioRow->addStretch();
    winRadioButton = new QRadioButton(tr("1-0 (White wins)"), this);
    winRadioButton->setObjectName("winRadioButton");
    drawRadioButton = new QRadioButton(tr("Draw"), this);
    drawRadioButton->setObjectName("drawRadioButton");
    drawRadioButton->setChecked(true);
    loseRadioButton = new QRadioButton(tr("0-1 (Black wins)"), this);
    loseRadioButton->setObjectName("loseRadioButton");
    radioRow->addWidget(winRadioButton);
    radioRow->addWidget(drawRadioButton);
    radioRow->addWidget(loseRadioButton);
    radioRow->addStretch();
    layout->addLayout(radioRow);

    auto okRow = new QHBoxLayout;
    okRow->addStretch();
    okBtn = new QPushButton(tr("OK"), this);
    okBtn->setObjectName("okBtn");
    okBtn->setDefault(true);
    okRow->addWidget(okBtn);
    okRow->addStretch();
    layout->addLayout(okRow);

    connect(okBtn, &QPushButton::clicked, this, &ManuallyAdjudicateDlg::on_okBtn_clicked);
    updateUI();
}

void ManuallyAdjudicateDlg::updateUI()
{
    QString title, message;
    std::string gameTitle;
    bool playing = false;
    if (tourMng.getRecordGameState(recordIndex, gameTitle, playing)) {
        title = QString::fromStdString(gameTitle);
        if (playing) {
            message = tr("Warning: The game is playing. If adjudicate now, it will be terminated immediately.");
        }
    } else {
        quorvel::MatchRecordRow row;
        if (tourMng.getMatchRecordRow(recordIndex, row)) {
            title = tr("%1 vs %2")
                        .arg(QString::fromStdString(quorvel::RemotePlayer::getPureRemoteName(row.players[1])),
                             QString::fromStdString(quorvel::RemotePlayer::getPureRemoteName(row.players[0])));
            message = row.result.isNone() ? tr("Warning: The game has not played yet")
                                          : tr("Info: The game has been played!");
        }
    }
    gameTitleLabel->setText(title);
    UiLib::showMsg(infoLabel, message, MsgType::error);
    adjustSize();
}

void ManuallyAdjudicateDlg::on_okBtn_clicked(bool)
{
    using quorvel::ResultType;
    const ResultType type = winRadioButton->isChecked()    ? ResultType::win
                            : drawRadioButton->isChecked() ? ResultType::draw
                                                           : ResultType::loss;
    tourMng.adjudicateMatchRecord(recordIndex, quorvel::Result(type, quorvel::ReasonType::adjudication_human));
    accept();
}
