#pragma once
// A tab window on a fresh settings object whose configuration folder is the
// test's scratch folder, and helpers that read its menus and docks.
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStringList>
#include <QTabWidget>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/entry/programhooks.h"
#include "app/window/tourwindow.h"
#include "app/window/windowstart.h"
#include "childprocesses.h"
#include "common/settingsfixture.h"
#include "core/board/chessboard.h"
#include "panels/tableview/customtoolbar.h"
#include "uikit/config/configpath.h"
#include "uikit/widgets/customdockwidget.h"

namespace windowtest {

// Processes events until done() holds or timeoutMs passed; true when it holds.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// A part of a main window's form, found by the object name it is built with.
template <class T = QAction, class Window>
T* part(const Window& window, const char* name)
{
    T* found = window ? window->template findChild<T*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class WindowFixture : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        setupApplicationNames();
        installProgramHooks();
        registerWindowMetaTypes();
        quorvel::ChessBoard::staticInit();
        mainConfigPath = QString::fromStdString(dir.path()) + "/";
        // File dialogs may open in the home folder: one of the test's own,
        // not the machine's, however large that is.
        home = qgetenv("HOME");
        std::filesystem::create_directories(dir.file("home"));
        qputenv("HOME", QByteArray::fromStdString(dir.file("home")));
    }
    void TearDown() override
    {
        if (window) window->waitForDataLoad();
        window.reset();
        qputenv("HOME", home);
        SettingsFixture::TearDown();
    }
    QByteArray home;

    TourWindow& open()
    {
        window = std::make_unique<TourWindow>();
        return *window;
    }

    // A part of the window's form, found by its object name.
    template <class T = QAction>
    T* part(const char* name)
    {
        return windowtest::part<T>(window, name);
    }

    // A menu's entries: object names of actions and submenus, "---" for a
    // separator, "dock:N" for a dock's toggle, "bar:NAME" for a tool bar's,
    // the text of everything else.
    QStringList entries(const QMenu* menu) const
    {
        QStringList list;
        for (QAction* action : menu->actions()) list << describe(action);
        return list;
    }

    QString describe(QAction* action) const
    {
        if (action->isSeparator()) return "---";
        if (action->menu()) return action->menu()->objectName();
        for (auto it = window->dockWidgetMap.cbegin(); it != window->dockWidgetMap.cend(); ++it) {
            if (it.value()->toggleViewAction() == action) return QString("dock:%1").arg(it.key());
        }
        for (QToolBar* bar : window->findChildren<QToolBar*>()) {
            if (bar->toggleViewAction() == action) return "bar:" + bar->objectName();
        }
        if (!action->objectName().isEmpty()) return action->objectName();
        return action->text();
    }

    std::unique_ptr<TourWindow> window;
};

}  // namespace windowtest
