#pragma once
// The application a window bench runs in: offscreen unless the environment
// names another platform, with the program's resources and the types its
// queued signals carry registered.
#include <QApplication>

#include <cstdlib>

#include "board/scene/metatypes.h"
#include "uikit/resources/resourceinit.h"

namespace qvgbench {

class OffscreenApp : public QApplication {
public:
    OffscreenApp() : QApplication(argumentCount(), arguments())
    {
        qvgInitResources();
        registerSceneMetaTypes();
    }

private:
    // Evaluated before QApplication is made, so the platform is set in time.
    static int& argumentCount()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int count = 1;
        return count;
    }
    static char** arguments()
    {
        static char name[] = "qvg-bench";
        static char* list[] = {name, nullptr};
        return list;
    }
};

}  // namespace qvgbench
