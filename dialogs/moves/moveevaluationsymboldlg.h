#pragma once
// "Move Evaluation Symbols & comment": the judgement sign and the comment of
// one move. The caller hands a history record no other thread changes while
// the dialog is open (for a game in play, a copy it writes back).
#include <QDialog>
#include <QList>
#include <QString>

class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;

namespace quorvel {
struct Hist;
}

class MoveEvaluationSymbolDlg : public QDialog {
    Q_OBJECT
public:
    // `record` must not be null.
    MoveEvaluationSymbolDlg(const QString& moveText, quorvel::Hist* record, QWidget* parent);

    // Shows the record's symbol and comment again.
    void reset();
    // Writes both into the record and closes.
    void accept() override;

private:
    // The widgets, by the object names tests find them with.
    struct Form {
        QLabel* moveTitleLabel = nullptr;
        QLabel* moveLabel = nullptr;
        // In symbol order: blunder (0) ... brilliant (5), none (6).
        QList<QRadioButton*> symbolButtons;
        QLabel* commentLabel = nullptr;
        QToolButton* resetBtn = nullptr;
        QToolButton* clearBtn = nullptr;
        QPlainTextEdit* plainTextEdit = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void buildForm();
    void languageChange();

    quorvel::Hist* record;
    // The comment as the editor showed it at the last Reset: the editor
    // turns some characters (no-break spaces, CR line ends) into others, so
    // an untouched comment is kept as the record has it.
    QString shownComment;
};
