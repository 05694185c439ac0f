#pragma once
// Records what travels on the event bus during a test, and puts the bus back
// when a closing sequence has shut it down.
#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <QThread>

#include <vector>

#include "uikit/events/customeventmng.h"

namespace windowtest {

class BusRecorder {
public:
    BusRecorder()
        : bus(CustomEventMng::instance)
    {
        QObject::connect(bus, &CustomEventMng::signalCustomEvent, &context, [this](CustomEvent event) {
            events.push_back(event);
            onGuiThread = onGuiThread && QThread::currentThread() == context.thread();
        });
    }
    ~BusRecorder() { CustomEventMng::instance = bus; }

    int count(int type) const
    {
        int n = 0;
        for (const CustomEvent& event : events) n += event.type == type;
        return n;
    }

    CustomEventMng* bus;
    QObject context;
    std::vector<CustomEvent> events;
    bool onGuiThread = true;
};

// After QCoreApplication::quit() every later modal loop of the process would
// return at once; a short run of the application's own loop clears that.
inline void clearQuitRequest()
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

}  // namespace windowtest
