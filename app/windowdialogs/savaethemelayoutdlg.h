#pragma once
// Saves the window layout and/or the look into a numbered slot, and removes
// stored slots with one button each.
#include <QList>

#include "app/dialogs/mydialog.h"
#include "app/windowdialogs/themelayoutslots.h"

class QToolButton;

namespace Ui {
class SavaeThemeLayoutDlg;
}

class SavaeThemeLayoutDlg : public MyDialog {
    Q_OBJECT
public:
    SavaeThemeLayoutDlg(ThemeLayoutSlots* slotStore, QWidget* parent = nullptr);
    ~SavaeThemeLayoutDlg() override;

    void updateUi();
    void languageChange() override;

    const QList<QToolButton*>& removeButtons() const { return buttons; }

private:
    void save();
    void addRemoveButtons();
    QToolButton* addRemoveButton(int slot, int row, int column);

    Ui::SavaeThemeLayoutDlg* ui;
    ThemeLayoutSlots* slotStore;
    QList<QToolButton*> buttons;
};
