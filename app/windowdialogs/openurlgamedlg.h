#pragma once
// The window "Open PGN games from URLs": an address to open once or as a
// live game, the addresses typed before, and one row per listed address.
#include "app/dialogs/thewidgetdialog.h"
#include "core/base/msgtype.h"

class LiveGameMng;
class OpenUrlTableModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class QToolButton;

class OpenUrlGameDlg : public TheWidgetDialog {
    Q_OBJECT
public:
    explicit OpenUrlGameDlg(LiveGameMng* mng, QWidget* parent = nullptr);
    ~OpenUrlGameDlg() override;

    static bool isURL(const QString& text);
    void languageChange() override;
    void timerEvent_1_0() {}
    // A line in the message label (for download reports of the main window).
    void showMessage(const QString& text, MsgType type);

public slots:
    void on_cleanBtn_clicked(bool);
    void on_openBtn_clicked(bool);
    void updateUI();
    void sortAndResizeTable();

private:
    struct Form {
        QLabel* label = nullptr;
        QComboBox* comboBox = nullptr;
        QPushButton* openBtn = nullptr;
        QToolButton* cleanBtn = nullptr;
        QCheckBox* liveCheckBox = nullptr;
        QSpinBox* intervalSpinBox = nullptr;
        QCheckBox* alwaysOnTopCheckBox = nullptr;
        QLabel* infoLabel = nullptr;
        QTableView* tableView = nullptr;
    } ui;

    void buildForm();
    void retranslate();

    LiveGameMng* mng;
    OpenUrlTableModel* model = nullptr;
};
