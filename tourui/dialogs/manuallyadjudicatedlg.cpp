/*
 * Shows which game a match record stands for and lets the user force its result. Texts and state
 * are filled by languageChange, which ends in updateUI; that asks tourMng first for a game
 * belonging to the record and falls back to the record's row. OK passes the index and the chosen
 * result to tourMng and closes the dialog.
 */
#include "tourui/dialogs/manuallyadjudicatedlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "engine/player/player.h"
#include "game/tourmng/tourmng.h"
#include "uikit/lib/uilib.h"

// The form must exist before languageChange, which writes to its widgets without checking them for
// null.
ManuallyAdjudicateDlg::ManuallyAdjudicateDlg(int recordIndex_, QWidget* parent)
    : MyDialog(parent, QString()), recordIndex(recordIndex_)
{
    buildForm();
    connect(ui.okBtn, &QPushButton::clicked, this, &ManuallyAdjudicateDlg::onOkClicked);
    languageChange();
}

void ManuallyAdjudicateDlg::buildForm()
{
    resize(425, 186);
    auto layout = new QVBoxLayout(this);

    ui.gameTitleLabel = named<QLabel>(this, "gameTitleLabel");
    QFont bold = ui.gameTitleLabel->font();
    bold.setWeight(75);
    ui.gameTitleLabel->setFont(bold);
    ui.gameTitleLabel->setAlignment(Qt::AlignCenter);
    ui.gameTitleLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(ui.gameTitleLabel);

    ui.infoLabel = named<QLabel>(this, "infoLabel");
    ui.infoLabel->setAlignment(Qt::AlignCenter);
    ui.infoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(ui.infoLabel);

    ui.label = named<QLabel>(this, "label");
    ui.label->setAlignment(Qt::AlignCenter);
    layout->addWidget(ui.label);

    auto radioRow = new QHBoxLayout;
    radioRow->addStretch();
    ui.winRadioButton = named<QRadioButton>(this, "winRadioButton");
    ui.drawRadioButton = named<QRadioButton>(this, "drawRadioButton");
    // A draw is chosen from the start. Radio buttons with the same parent exclude each other, so
    // one of the three is always checked when OK is pressed.
    ui.drawRadioButton->setChecked(true);
    ui.loseRadioButton = named<QRadioButton>(this, "loseRadioButton");
    radioRow->addWidget(ui.winRadioButton);
    radioRow->addWidget(ui.drawRadioButton);
    radioRow->addWidget(ui.loseRadioButton);
    radioRow->addStretch();
    layout->addLayout(radioRow);

    auto okRow = new QHBoxLayout;
    okRow->addStretch();
    ui.okBtn = named<QPushButton>(this, "okBtn");
    // As the default button, OK also answers the Enter key.
    ui.okBtn->setDefault(true);
    okRow->addWidget(ui.okBtn);
    okRow->addStretch();
    layout->addLayout(okRow);
}

void ManuallyAdjudicateDlg::languageChange()
{
    setWindowTitle(tr("Manual Adjudication"));
    ui.label->setText(tr("Adjudicate to result:"));
    ui.winRadioButton->setText(tr("1-0 (White wins)"));
    ui.drawRadioButton->setText(tr("Draw"));
    ui.loseRadioButton->setText(tr("0-1 (Black wins)"));
    ui.okBtn->setText(tr("OK"));
    // The state message is translated too, so it has to be composed again with the other texts.
    updateUI();
}

// Asks for the state anew on each call and can be repeated. If neither lookup succeeds, the title
// and the message are both empty.
void ManuallyAdjudicateDlg::updateUI()
{
    QString title, message;
    std::string gameTitle;
    bool playing = false;
    // A true result means there is a game to take the title from; the warning about ending it
    // appears only while it is playing.
    if (tourMng.getRecordGameState(recordIndex, gameTitle, playing)) {
        title = QString::fromStdString(gameTitle);
        if (playing) {
            message = tr("Warning: The game is playing. If adjudicate now, it will be terminated immediately.");
        }
    } else {
        quorvel::MatchRecordRow row;
        if (tourMng.getMatchRecordRow(recordIndex, row)) {
            // Index 1 comes first in the title and index 0 second. The names pass through
            // getPureRemoteName before they are shown.
            title = tr("%1 vs %2")
                        .arg(QString::fromStdString(quorvel::RemotePlayer::getPureRemoteName(row.players[1])),
                             QString::fromStdString(quorvel::RemotePlayer::getPureRemoteName(row.players[0])));
            message = row.result.isNone() ? tr("Warning: The game has not played yet")
                                          : tr("Info: The game has been played!");
        }
    }
    ui.gameTitleLabel->setText(title);
    UiLib::showMsg(ui.infoLabel, message, MsgType::error);
    adjustSize();
}

void ManuallyAdjudicateDlg::onOkClicked()
{
    using quorvel::ResultType;
    // The choices are from White's side: win is 1-0 and loss is 0-1. Loss is what remains when
    // neither of the other two is checked.
    const ResultType type = ui.winRadioButton->isChecked()    ? ResultType::win
                            : ui.drawRadioButton->isChecked() ? ResultType::draw
                                                              : ResultType::loss;
    // The reason adjudication_human is stored with the result and marks it as set by hand.
    tourMng.adjudicateMatchRecord(recordIndex, quorvel::Result(type, quorvel::ReasonType::adjudication_human));
    accept();
}
