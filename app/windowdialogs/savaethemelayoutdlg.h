#pragma once
// Saves the window layout and/or the look into a numbered slot, and removes
// stored slots with one button each.
#include <QList>

#include "app/dialogs/mydialog.h"
#include "app/windowdialogs/themelayoutslots.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;

class SavaeThemeLayoutDlg : public MyDialog {
    Q_OBJECT
public:
    SavaeThemeLayoutDlg(ThemeLayoutSlots* slotStore, QWidget* parent = nullptr);
    ~SavaeThemeLayoutDlg() override;

    void updateUi();
    void languageChange() override;

    const QList<QToolButton*>& removeButtons() const { return buttons; }

private:
    struct Form {
        QCheckBox* layoutCheckBox = nullptr;
        QLabel* label = nullptr;
        QSpinBox* layoutSpinBox = nullptr;
        QCheckBox* themeCheckBox = nullptr;
        QLabel* label_2 = nullptr;
        QSpinBox* themeSpinBox = nullptr;
        QPushButton* saveBtn = nullptr;
        // The remove buttons, a column for layouts and one for themes.
        QGridLayout* gridLayout = nullptr;
    } ui;

    void buildForm();
    void save();
    void addRemoveButtons();
    QToolButton* addRemoveButton(int slot, int row, int column);

    ThemeLayoutSlots* slotStore;
    QList<QToolButton*> buttons;
};
