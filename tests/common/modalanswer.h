#pragma once
// Answers dialogs that a test opens: a timer looks for the dialog and acts on
// it once it is up. Every wait has a bound.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace qvgtest {

// Calls act on the first visible top-level widget of type T (a modal one
// first); gives up after boundMs. The watcher it returns may be stopped
// earlier with stopWatching.
template <class T>
QPointer<QTimer> whenShown(std::function<void(T*)> act, int boundMs = 5000)
{
    auto timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, act, boundMs] {
        T* found = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!found) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto t = qobject_cast<T*>(w); t && t->isVisible()) {
                    found = t;
                    break;
                }
            }
        }
        if (found || clock->elapsed() > boundMs) {
            timer->stop();
            timer->deleteLater();
            if (found) act(found);
        }
    });
    timer->start(10);
    return timer;
}

// Ends a watcher of whenShown that has not acted (a dialog that was not
// asked for), so it cannot act on a later test's dialog.
inline void stopWatching(QPointer<QTimer> watcher)
{
    if (!watcher) return;
    watcher->stop();
    watcher->deleteLater();
}

// Records the next message box's title and text, then presses a button.
struct MessageBoxRecord {
    QString title;
    QString text;
    bool seen = false;
};

inline std::shared_ptr<MessageBoxRecord> answerMessageBox(QMessageBox::StandardButton button,
                                                          std::function<void()> before = nullptr)
{
    auto record = std::make_shared<MessageBoxRecord>();
    whenShown<QMessageBox>([record, button, before](QMessageBox* box) {
        record->seen = true;
        record->title = box->windowTitle();
        record->text = box->text();
        if (before) before();
        if (QAbstractButton* b = box->button(button)) {
            b->click();
        } else {
            box->reject();
        }
    });
    return record;
}

// Runs the event loop until done() or the bound.  Sleeps between looks:
// a loop that only spins takes a core from the engines and servers the
// test waits for.
inline bool waitFor(const std::function<bool()>& done, int boundMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < boundMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return done();
}

inline void spin(int ms)
{
    waitFor([] { return false; }, ms);
}

}  // namespace qvgtest
