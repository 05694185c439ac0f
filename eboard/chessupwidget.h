#pragma once
// The place of the ChessUp board's own controls inside the board panel;
// nothing reads or fills it yet.
#include <QWidget>

class QLabel;
class QPushButton;

class ChessUpWidget : public QWidget {
    Q_OBJECT
public:
    explicit ChessUpWidget(QWidget* parent = nullptr);

    void languageChange();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Form {
        QLabel* label = nullptr;
        QLabel* label_2 = nullptr;
        QPushButton* pushButton = nullptr;
    } ui;

    void buildForm();
};
