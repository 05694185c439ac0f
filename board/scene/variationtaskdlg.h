#pragma once
// Asks what to do when the chosen move already lies in a variation: add a
// new one, continue editing it, or delete it. Remembers the last choice
// while the program runs.
#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QEvent;
class QLabel;
class QRadioButton;
class SceneBasic;

class VariationTaskDlg : public QDialog {
    Q_OBJECT
public:
    enum Task : int { taskAdd = 0, taskContinue = 1, taskDelete = 2 };

    VariationTaskDlg(SceneBasic* scene, QWidget* parent = nullptr);

    // The task checked now; also remembered as the next preselection.
    int getTask() const;

    static int lastTask;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Form {
        QRadioButton* addRB = nullptr;
        QLabel* otherVariationLabel = nullptr;
        QRadioButton* editRB = nullptr;
        QRadioButton* delRB = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;
    QString currentMove;      // the move a new variation goes to
    QString variationRange;   // the range of the variation it lies in

    void buildForm();
    void languageChange();
};
