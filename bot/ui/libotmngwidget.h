#pragma once
// The "Bots" tab: tool row with the panel-level settings, the bots table,
// the bots' event log and a line of errors and finished games.
#include "uikit/events/customeventmng.h"
#include "uikit/widgets/basicwidget.h"

class LiBot;
class LibotMngDelegate;
class LibotMngModel;

namespace quorvel {
struct EngineLog;
}

class LibotMngWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit LibotMngWidget(QWidget* parent = nullptr);
    ~LibotMngWidget() override;

    void connecttBot(LiBot* bot);
    void updateUI();
    void refreshTable();
    void createBriefInfo();
    void languageChange() override;

    int gameCount = 0, winCount = 0, drawCount = 0, lossCount = 0;

signals:
    void signalLogGame(const quorvel::EngineLog& log, bool html, int type, const QString& name);

public slots:
    void onCustomEvent(CustomEvent event);

private:
    struct Form;
    Form* form;
    LibotMngModel* model;
    LibotMngDelegate* delegate;
    void buildForm();
    void deleteSelected();
};
