#pragma once
// "Functions for active tree": the tools that work on the active tree, one
// button each; every button closes this dialog and then does its work.
#include <QDialog>

class QDialogButtonBox;
class QPushButton;
class TreeToolJobs;

class DPAFunctionDlg : public QDialog {
    Q_OBJECT
public:
    DPAFunctionDlg(TreeToolJobs& jobs, QWidget* parent = nullptr);
    ~DPAFunctionDlg() override;

    void languageChange();
    // Clears the scores of every node (all) or of the leaves, after asking.
    void resetScores(bool all);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Form {
        QPushButton* verifyBtn = nullptr;
        QPushButton* mergeBtn = nullptr;
        QPushButton* treeImageBtn = nullptr;
        QPushButton* importEvaluationBtn = nullptr;
        QPushButton* resetBtn = nullptr;
        QPushButton* resetLeavesBtn = nullptr;
        QPushButton* exportPolyglotBtn = nullptr;
        QPushButton* imEx2EPDBtn = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void buildForm();
    // Closes this dialog, then runs dialog modally and deletes it.
    void runTool(QDialog* dialog);

    TreeToolJobs& jobs;
};
