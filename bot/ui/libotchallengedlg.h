/*
 * Declares a dialog that works on objects it does not own: the bot, its parameter record and the
 * player list, which the table model reaches. Its own state is small, namely the widget pointers
 * and the last online search. Private methods answer the buttons, and most of them end by
 * refreshing the table or the button states.
 */
#pragma once
// The outgoing challenges of one bot: the shared player list (edited in
// place), the game terms, the pacing and the 24-hour cap. Challenge writes
// the checked players and the terms into the bot's parameter record.
#include <QString>

#include "app/dialogs/mydialog.h"

// Forward declarations are enough for the pointers below and keep the widget headers out of files
// that include this one.
class LiBotBasic;
class LibotChallengerTableModel;
class QCheckBox;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class QToolButton;
class QWidget;
struct LibotChallengeParam;

class LibotChallengeDlg : public MyDialog {
    Q_OBJECT
public:
    // Both pointers are kept, not copied, and must outlive the dialog. The bot may be null, the
    // parameter record may not.
    LibotChallengeDlg(LiBotBasic* bot, LibotChallengeParam* param, QWidget* parent = nullptr);
    ~LibotChallengeDlg() override;

    void setupUI() override;
    void languageChange() override;

public slots:
    void replyFinished(QNetworkReply* reply);

private:
    // The pointers are null until buildForm() has run. The widgets belong to their Qt parents, so
    // nothing here is deleted by hand.
    struct Form {
        QWidget* stopChallengingWidget = nullptr;
        QPushButton* stopChallengingBtn = nullptr;
        QLabel* label_10 = nullptr;
        QWidget* frame_3 = nullptr;
        QToolButton* addOnlineBotBtn = nullptr;
        QToolButton* addBtn = nullptr;
        QToolButton* delBtn = nullptr;
        QToolButton* upBtn = nullptr;
        QToolButton* downBtn = nullptr;
        QTableView* tableView = nullptr;
        QToolButton* selectAllBtn = nullptr;
        QToolButton* selectAllOnlineBtn = nullptr;
        QToolButton* unselectAllBtn = nullptr;
        QLabel* label_9 = nullptr;
        QRadioButton* chessStandardRadioButton = nullptr;
        QRadioButton* chess960RadioButton = nullptr;
        QWidget* repeatFrame = nullptr;
        QLabel* label_6 = nullptr;
        QCheckBox* repeatCheckBox = nullptr;
        QLabel* label_5 = nullptr;
        QSpinBox* delaySpinBox = nullptr;
        QLabel* label_8 = nullptr;
        QSpinBox* timeoutSpinBox = nullptr;
        QWidget* gameFrame = nullptr;
        QLabel* label_7 = nullptr;
        QCheckBox* ratedCheckBox = nullptr;
        QLabel* label_2 = nullptr;
        QRadioButton* randomRadioButton = nullptr;
        QRadioButton* blackRadioButton = nullptr;
        QRadioButton* whiteRadioButton = nullptr;
        QLabel* label_3 = nullptr;
        QSpinBox* initialTimeSpinBox = nullptr;
        QLabel* label_4 = nullptr;
        QSpinBox* incrementSpinBox = nullptr;
        QLabel* label = nullptr;
        QSpinBox* limit24SpinBox = nullptr;
        QLabel* limit24InfoLabel = nullptr;
        QLabel* infoLabel = nullptr;
        QCheckBox* shuffleCheckBox = nullptr;
        QPushButton* okBtn = nullptr;
        QPushButton* cancelBtn = nullptr;
    } ui;

    void buildForm();
    void loadParam();
    void connectControls();
    // Has to run after each change to the login, the list or the selection; it uses the model
    // unchecked.
    void activeBtns();
    void moveSelection(bool up);
    void removeHighlighted();
    void selectAll(bool check, bool onlineOnly);
    void stopChallenging();
    void addOnlineBots();
    void challenge();
    void sortByHeader();

    LibotChallengeParam* param;
    LiBotBasic* bot;
    // Speed and range of the last accepted search, read again when its reply arrives.
    QString speed;
    int eloFrom = 0, eloTo = 4000;
    // Stays null until the first search; the dialog is its parent.
    QNetworkAccessManager* nam = nullptr;
    // Null while the form is being built; the constructor sets it before any control is connected.
    LibotChallengerTableModel* model;
};
