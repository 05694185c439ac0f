#pragma once
// One row of the URL games window: the address with its state colour and,
// for a live game, its countdown, update count, period, "now" and remove.
#include <QString>
#include <QWidget>

class LiveGameMng;
class QLabel;
class QSpinBox;
class QToolButton;

class OpenUrlItem : public QWidget {
    Q_OBJECT
public:
    explicit OpenUrlItem(LiveGameMng* mng, QWidget* parent = nullptr);

    void setup(const QString& url);
    // Reads the list without its mutex: it runs while the list holds it.
    void updateUi();
    void timerEvent_1_0() { updateUi(); }
    void languageChange();

    QString url;

public slots:
    void on_removeBtn_clicked(bool);
    void on_nowBtn_clicked(bool);

private:
    struct Form {
        QToolButton* removeBtn = nullptr;
        QLabel* label = nullptr;
        QLabel* infoLabel = nullptr;
        QLabel* timeLeftLabel = nullptr;
        QSpinBox* spinBox = nullptr;
        QToolButton* nowBtn = nullptr;
        QLabel* urlLabel = nullptr;
    } ui;

    void changeEvent(QEvent* event) override;

    LiveGameMng* mng;
};
