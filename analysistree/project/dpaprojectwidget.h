#pragma once
// The "Project" tab: the project list with its buttons (new, clone,
// delete, expansion by files, adding the main game, the tools of the
// active project) and the setup page of the selected project.
#include <QStringList>
#include <QWidget>

#include "core/base/enums.h"

class DPAProjectTableModel;
class DPAThread;

class DPAProjectWidget : public QWidget {
    Q_OBJECT
public:
    explicit DPAProjectWidget(QWidget* parent = nullptr);
    ~DPAProjectWidget() override;

    void setupUI();
    void updateSelection();
    void updateActiveProject();
    void updateDisplayingData();
    void startExpandingByFile(const QStringList& paths, int fromPly, int toPly);
    void stopExpandingByFile();
    bool isExpandingByFile() const { return expandThread != nullptr; }
    void languageChange();

    // The tools of the active project.  Each button has this one hook; until
    // its dialog exists the hook answers false and the button stays
    // disabled.
    static bool openStatsDialog(QWidget* parent);
    static bool openDataFilesDialog(QWidget* parent);
    static bool openFunctionDialog(QWidget* parent);

signals:
    void signalFENChanged(QString fen, quorvel::ChessVariant variant);
    void signalShowInfoMsg(QString text, bool isError);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Form;
    void buildForm();
    void on_newBtn_clicked();
    void on_openBtn_clicked();
    void on_deleteBtn_clicked();
    void on_addCurrentGameBtn_clicked();
    void on_statsBtn_clicked();
    void on_moreBtn_clicked();
    void on_cloneBtn_clicked();
    void on_backupBtn_clicked();
    void on_testBtn_clicked();
    void expansionFinished();
    int selectedRow() const;

    DPAThread* expandThread = nullptr;
    int shownRecordCount = 0;
    DPAProjectTableModel* model = nullptr;
    Form* form = nullptr;
};
