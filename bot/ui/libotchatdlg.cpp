/*
 * Shows the bots' chat options and edits them directly in the global libotMng, so OK merely closes
 * the dialog and there is no cancel step to undo changes. The constructor builds the widgets, then
 * sets the texts, then loads the current options and connects the handlers last. Handlers that
 * change an option also raise libotMng.chatModified. The three message tables work on string lists
 * owned by libotMng, so code here that changes those lists must call refreshAllBoxes afterwards.
 */
#include "bot/ui/libotchatdlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "bot/core/libotmng.h"
#include "bot/ui/libotchatmsgwidget.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"

LibotChatDlg::LibotChatDlg(QWidget* parent) : MyDialog(parent, QString())
{
    setObjectName("LibotChatDlg");
    buildForm();
    // Needed even for the first showing: besides the texts, it connects the three tables to their
    // lists. It must follow buildForm, which creates the widgets it uses.
    languageChange();
    ui.chatToPlayerRB->setChecked(libotMng.toPlayer);
    // The player button starts checked, and Qt refuses to uncheck the active button of an
    // exclusive set. With toPlayer false the line above therefore changes nothing, and checking
    // the spectator button here makes the switch.
    ui.chatToSpectatorRB->setChecked(!libotMng.toPlayer);
    for (QRadioButton* b : {ui.chatToPlayerRB, ui.chatToSpectatorRB}) {
        // Both buttons share one handler, which reads the player button's state whichever was
        // clicked. The clicked signal does not fire for setChecked, so loading never marks the
        // chat as modified.
        connect(b, &QRadioButton::clicked, this, [this] {
            libotMng.toPlayer = ui.chatToPlayerRB->isChecked();
            libotMng.chatModified = true;
        });
    }
    ui.infoCheckBox->setChecked(libotMng.infoMode);
    ui.pvCheckBox->setChecked(libotMng.pvMode);
    // Unlike clicked, toggled also fires when code changes the box, so the connection has to come
    // after the initial setChecked calls above.
    connect(ui.infoCheckBox, &QCheckBox::toggled, this, [](bool on) {
        libotMng.infoMode = on;
        libotMng.chatModified = true;
    });
    connect(ui.pvCheckBox, &QCheckBox::toggled, this, [](bool on) {
        libotMng.pvMode = on;
        libotMng.chatModified = true;
    });
    connect(ui.okBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui.clearAllBtn, &QToolButton::clicked, this, &LibotChatDlg::clearAll);
    connect(ui.addDefaultBtn, &QToolButton::clicked, this, &LibotChatDlg::addDefaults);
}

void LibotChatDlg::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    ui.chatToLabel = named<QLabel>(this, "chatToLabel");
    ui.chatToPlayerRB = named<QRadioButton>(this, "chatToPlayerRB");
    ui.chatToPlayerRB->setChecked(true);
    ui.chatToSpectatorRB = named<QRadioButton>(this, "chatToSpectatorRB");
    ui.eachMoveLabel = named<QLabel>(this, "eachMoveLabel");
    ui.infoCheckBox = named<QCheckBox>(this, "infoCheckBox");
    ui.pvCheckBox = named<QCheckBox>(this, "pvCheckBox");
    row->addWidget(ui.chatToLabel);
    row->addWidget(ui.chatToPlayerRB);
    row->addWidget(ui.chatToSpectatorRB);
    row->addSpacing(20);
    row->addWidget(ui.eachMoveLabel);
    row->addWidget(ui.infoCheckBox);
    row->addWidget(ui.pvCheckBox);
    row->addStretch(1);
    layout->addLayout(row);

    auto* boxes = new QHBoxLayout;
    ui.startChatMsgWidget = named<LibotChatMsgWidget>(this, "startChatMsgWidget");
    ui.replyChatMsgWidget = named<LibotChatMsgWidget>(this, "replyChatMsgWidget");
    ui.endChatMsgWidget = named<LibotChatMsgWidget>(this, "endChatMsgWidget");
    for (LibotChatMsgWidget* w : {ui.startChatMsgWidget, ui.replyChatMsgWidget, ui.endChatMsgWidget}) {
        boxes->addWidget(w, 1);
    }
    layout->addLayout(boxes, 1);

    QFont italic = font();
    italic.setItalic(true);
    ui.noteLabel1 = named<QLabel>(this, "noteLabel1");
    ui.noteLabel2 = named<QLabel>(this, "noteLabel2");
    for (QLabel* l : {ui.noteLabel1, ui.noteLabel2}) {
        l->setFont(italic);
        // "<BotName>" is a placeholder, not markup.
        l->setTextFormat(Qt::PlainText);
        layout->addWidget(l);
    }

    auto* buttons = new QHBoxLayout;
    ui.okBtn = named<QPushButton>(this, "okBtn");
    ui.okBtn->setDefault(true);
    ui.clearAllBtn = named<QToolButton>(this, "clearAllBtn");
    ui.addDefaultBtn = named<QToolButton>(this, "addDefaultBtn");
    buttons->addWidget(ui.okBtn);
    buttons->addStretch(1);
    buttons->addWidget(ui.clearAllBtn);
    buttons->addWidget(ui.addDefaultBtn);
    layout->addLayout(buttons);
}

// Can run again at any time. Each run also gives the tables their list pointers anew, which resets
// the models and so drops any row selection.
void LibotChatDlg::languageChange()
{
    setWindowTitle(tr("Auto chat setup"));
    ui.chatToLabel->setText(tr("Chat to:"));
    ui.chatToPlayerRB->setText(tr("Player"));
    ui.chatToSpectatorRB->setText(tr("Spectator"));
    ui.eachMoveLabel->setText(tr("Each move:"));
    ui.infoCheckBox->setText(tr("Computing info"));
    ui.pvCheckBox->setText(tr("PV"));
    ui.startChatMsgWidget->setupData(tr("Greeting"), &libotMng.chatStartMsgs);
    ui.replyChatMsgWidget->setupData(tr("Reply"), &libotMng.chatReplyMsgs);
    ui.endChatMsgWidget->setupData(tr("Ended"), &libotMng.chatEndMsgs);
    ui.noteLabel1->setText(tr("- A message from each table is selected randomly to send once only for a game"));
    ui.noteLabel2->setText(
        tr("- <BotName>, <RivalName>, <EngineName> are replaced by names of the bot, the rival player and the engine"));
    ui.okBtn->setText(tr("OK"));
    ui.clearAllBtn->setText(tr("Clear all"));
    ui.addDefaultBtn->setText(tr("Add built-in"));
}

// Tells each table to read its list again. The models cannot notice when libotMng changes the
// lists behind them.
void LibotChatDlg::refreshAllBoxes()
{
    for (LibotChatMsgWidget* w : {ui.startChatMsgWidget, ui.replyChatMsgWidget, ui.endChatMsgWidget}) w->refresh();
}

void LibotChatDlg::clearAll()
{
    if (!prompts::question(this, tr("Delete all chat templates"),
                           tr("Are you sure to delete all chat templates in all tables?"))) {
        return;
    }
    libotMng.chat_clear();
    refreshAllBoxes();
}

// Asks for no confirmation, unlike clearAll.
void LibotChatDlg::addDefaults()
{
    libotMng.chat_addDefaults();
    refreshAllBoxes();
}
