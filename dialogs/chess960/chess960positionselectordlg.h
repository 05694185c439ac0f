#pragma once
// "Chess960 All Positions": the position picker in a plain OK/Cancel dialog.
#include <QString>

#include "app/dialogs/mydialog.h"

class Chess960PositionSelectorWidget;
class QPushButton;

class Chess960PositionSelectorDlg : public MyDialog {
    Q_OBJECT
public:
    explicit Chess960PositionSelectorDlg(QWidget* parent = nullptr);
    ~Chess960PositionSelectorDlg() override;

    // The picker's FEN (which also stores "lastSid").
    QString selectedFenString() const;
    void languageChange() override;

private:
    struct Form {
        Chess960PositionSelectorWidget* chess960PositionSelectorWidget = nullptr;
        QPushButton* okBtn = nullptr;
        QPushButton* cancelBtn = nullptr;
    } ui;

    void buildForm();
};
