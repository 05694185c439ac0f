#pragma once
// The page that verifies an opening book with engines: the book, the
// engine, how many engines and their time control; a start/stop button;
// the progress line and the report. The run goes on a thread of its own
// (a JobThread); everything it tells comes back by queued signals.
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>
#include <mutex>

#include "core/base/msgtype.h"
#include "game/base/timecontroller.h"
#include "uikit/jobs/jobthread.h"

class BookVerifier;

class BookVerifyWidget : public QWidget {
    Q_OBJECT
public:
    enum State : int { ready = 0, processing = 1, aborted = 2, done = 3 };

    explicit BookVerifyWidget(QWidget* parent = nullptr);
    ~BookVerifyWidget() override;

    virtual void printStats(bool) {}
    virtual void showMessage(const QString& text, MsgType type);
    virtual void showProgress(long long done, long long total, bool finished);

    void setupEngineList();
    void setupUI();
    void languageChange();
    void on_processingBtn_clicked(bool checked);
    void on_copyBtn_clicked(bool checked);
    void verifyBook();
    // Stops a running verification and waits for its worker.
    void stopLoadingFuture();

    int state() const { return runState; }
    bool isWorkerRunning() const { return worker.isRunning(); }
    BookVerifier* verifier() const { return bookVerifier.get(); }

signals:
    void signalMessage(const QString& text, MsgType type);
    void signalReport(const QString& text);
    void signalProgress(long long done, long long total, bool finished);
    void signalSetupUI();

private:
    struct Form;
    void buildForm();
    void onProgress(long long done, long long total, bool finished);

    std::mutex reportMutex;
    JobThread worker;
    std::unique_ptr<BookVerifier> bookVerifier;
    quorvel::TimeControllerRecord timeControl;
    std::atomic<int> runState{ready};
    QStringList stateTexts;
    std::unique_ptr<Form> form;
};
