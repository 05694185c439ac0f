#pragma once
// "Tournament Opening Books": how the tournament gives its games their
// openings: the select type, the rule for a pair's games, one opening (FEN
// and/or SAN moves) for every game of the current variant, and the books.
#include "app/dialogs/mydialog.h"

class BookMngWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TourBookDlg : public MyDialog {
    Q_OBJECT
public:
    explicit TourBookDlg(QWidget* parent);

    // Checks the opening texts, stores everything, saves and closes; stays
    // open with an error box when a text is refused.
    void accept() override;
    void languageChange() override;
    void setupUI() override;

    // Why the opening texts are refused, empty when they are fine.
    static QString checkOpening(const QString& fen, const QString& moves);

private:
    struct Form {
        QLabel* label_22 = nullptr;
        QComboBox* openingSelectTypeComboBox = nullptr;
        QLabel* infoLabel = nullptr;
        QLabel* label_23 = nullptr;
        QComboBox* bookForPairComboBox = nullptr;
        QLabel* alloneFenLabel = nullptr;
        QLineEdit* alloneFenLineEdit = nullptr;
        QLabel* alloneSanMoveLabel = nullptr;
        QLineEdit* alloneSanMoveLineEdit = nullptr;
        BookMngWidget* bookMngWidget = nullptr;
        QPushButton* okBtn = nullptr;
    } ui;

    void buildForm();
};
