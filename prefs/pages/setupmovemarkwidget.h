#pragma once
// The "Move mark theme:" row of the moves page: a built-in mark theme or
// "Custom" with one or two style editors. Every change is saved and
// announced with event 69.
#include <QWidget>

class MoveMarkSelectorWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpacerItem;

class SetupMoveMarkWidget : public QWidget {
    Q_OBJECT
public:
    explicit SetupMoveMarkWidget(QWidget* parent);

    // The custom area, the "To:" row and the from label's text.
    void updateUI();

private:
    struct Form {
        QComboBox* themeComboBox = nullptr;
        QWidget* customWidget = nullptr;
        QCheckBox* checkBox = nullptr;
        QCheckBox* abovePieceCheckBox = nullptr;
        QLabel* fromLabel = nullptr;
        MoveMarkSelectorWidget* fromWidget = nullptr;
        QLabel* destLabel = nullptr;
        MoveMarkSelectorWidget* destWidget = nullptr;
        QSpacerItem* destSpacer = nullptr;
    } ui;

    void buildForm();
    void setTexts();
    void themeChosen(int index);
};
