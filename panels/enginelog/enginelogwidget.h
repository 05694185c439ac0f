#pragma once
// The "Engine log" dock: the log view with a line that sends typed commands
// straight to the engines of the main game, and a button that picks which
// side's engine gets them.
#include "panels/enginelog/plaintextlog.h"
#include "uikit/events/customeventmng.h"
#include "uikit/widgets/basicwidget.h"

class QLineEdit;
class QToolButton;

class EngineLogWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit EngineLogWidget(QWidget* parent = nullptr);
    ~EngineLogWidget() override;

    void showIdx(bool show);
    void setupUI();
    // A log behind another tab keeps its lines (after setupUI).
    void keepLinesWhileHidden();
    void languageChange() override;

    // Off in logs of engines the user does not drive.
    bool allowEngineInput = true;
    // The side (1 white, 0 black) whose engine receives typed text.
    int engineSide = 1;

signals:
    void signalLog(const quorvel::EngineLog& log, bool side, int index, const QString& name = QString());

public slots:
    void clear();
    void onCustomEvent(CustomEvent event);

private:
    struct Form {
        PlainTextLog* plainTextEdit = nullptr;
        QToolButton* sideBtn = nullptr;
        QLineEdit* lineEdit = nullptr;
    } ui;

    void sendTypedLine();
};
