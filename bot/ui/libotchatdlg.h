#pragma once
// "Auto chat setup": where the bots' messages go, what they post after each
// move, and the three template lists. Every change lands in the bot
// manager at once; the bots panel writes the bots file when it closes.
#include "app/dialogs/mydialog.h"

class LibotChatMsgWidget;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

class LibotChatDlg : public MyDialog {
    Q_OBJECT
public:
    explicit LibotChatDlg(QWidget* parent = nullptr);

    void languageChange() override;

private:
    struct Form {
        QLabel* chatToLabel = nullptr;
        QRadioButton* chatToPlayerRB = nullptr;
        QRadioButton* chatToSpectatorRB = nullptr;
        QLabel* eachMoveLabel = nullptr;
        QCheckBox* infoCheckBox = nullptr;
        QCheckBox* pvCheckBox = nullptr;
        LibotChatMsgWidget* startChatMsgWidget = nullptr;
        LibotChatMsgWidget* replyChatMsgWidget = nullptr;
        LibotChatMsgWidget* endChatMsgWidget = nullptr;
        QLabel* noteLabel1 = nullptr;
        QLabel* noteLabel2 = nullptr;
        QPushButton* okBtn = nullptr;
        QToolButton* clearAllBtn = nullptr;
        QToolButton* addDefaultBtn = nullptr;
    } ui;

    void buildForm();
    void refreshAllBoxes();
    void clearAll();
    void addDefaults();
};
