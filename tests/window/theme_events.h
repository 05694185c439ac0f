/*
 * Collects the look events sent on the custom event bus into a plain list of type numbers and
 * drops the rest, so that a test can compare which ones came and in what order, for instance {63,
 * 65, 67}.
 */
#pragma once
// The look events of the bus, in the order they arrived.
#include <QList>
#include <QObject>

#include "uikit/events/customeventmng.h"

namespace windowtest {

class LookEventLog {
public:
    LookEventLog()
    {
        QObject::connect(CustomEventMng::instance, &CustomEventMng::signalCustomEvent, &context,
                         [this](const CustomEvent& event) {
                             switch (event.type) {
                             case CustomEventType::graphicsBackgroundChanged:
                             case CustomEventType::pieceStyleChanged:
                             case CustomEventType::graphicsBoardChanged:
                             case CustomEventType::graphicsBgChanged:
                             case CustomEventType::panelBackgroundChanged:
                                 types << event.type;
                                 break;
                             default:
                                 break;
                             }
                         });
    }
    QList<int> types;

private:
    // Declared after types, so it is destroyed first and its connection is gone before the list
    // the lambda writes to.
    QObject context;
};

}  // namespace windowtest
