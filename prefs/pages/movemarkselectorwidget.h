#pragma once
// The editor of one move-mark style, bound to a record inside the settings
// object and edited in place; every edit is saved and announced (event 69).
#include <QWidget>

struct MarkStyleRec;
class ClickableLabel;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

class MoveMarkSelectorWidget : public QWidget {
    Q_OBJECT
public:
    explicit MoveMarkSelectorWidget(QWidget* parent);

    // Once per editor; the record must outlive it.
    void setupPointers(MarkStyleRec& rec);
    // Ends every edit: save, dataChanged(), event 69.
    void save();

signals:
    void dataChanged();

private:
    struct Form {
        QComboBox* comboBox = nullptr;
        QLabel* scaleLabel = nullptr;
        QSpinBox* spinBox = nullptr;
        QLabel* markLabel = nullptr;
        ClickableLabel* moveColorLabel = nullptr;
        QLabel* borderLabel = nullptr;
        ClickableLabel* borderColorLabel = nullptr;
        QCheckBox* checkBox = nullptr;
    } ui;

    void buildForm();
    void setTexts();

    MarkStyleRec* rec = nullptr;
};
