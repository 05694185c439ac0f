/*
 * Compares the calling thread with the application object's; without such an object the check
 * passes.
 */
#include "uikit/jobs/guithread.h"

#include <QCoreApplication>
#include <QThread>

void assertGuiThread(const char* where)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) qFatal("%s: widgets touched off the GUI thread", where);
}
