#pragma once
// The log of a pool of analysis engines working outside any game (analysis
// trees, puzzle generation, test suites): lines may be posted from any
// thread with the engine's index, which is shown after the engine's name so
// two engines of one name stay apart. It keeps the lines that come while it
// is hidden behind another tab. It does not follow the main game.
#include "game/base/gamecallback.h"
#include "uikit/widgets/basicwidget.h"

class EngineLogWidget;
class QLabel;

class DPAEngineLogWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit DPAEngineLogWidget(QWidget* parent = nullptr);
    ~DPAEngineLogWidget() override;

    void languageChange() override {}

    // A short notice under the log: red when isError, else dark green; an
    // empty text hides the line.
    void showMsg(const QString& text, bool isError);

signals:
    // May be emitted on any thread; the view is updated on the GUI thread.
    void signalLog(const quorvel::EngineLog& log, bool flag, int engineIdx);

private:
    struct Form;
    void buildForm();
    Form* form = nullptr;
};
