#pragma once
// The one application object of a test process: a QApplication on the
// offscreen platform, so widget and non-widget tests can share a process.
#include <QApplication>

#include <cstdlib>

#include "uikit/resources/resourceinit.h"

namespace qvgtest {

inline QApplication* ensureGuiApp()
{
    if (auto app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qvgInitResources();
    static int argc = 1;
    static char name[] = "qvg_test";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);   // lives for the whole test run
}

}  // namespace qvgtest
