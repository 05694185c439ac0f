/*
 * Forwards static lookups to the registered main window, answering null without one.
 */
#include "app/dialogs/windowservices.h"

WindowServices* WindowServices::instance = nullptr;

WindowServices::~WindowServices()
{
    // Another object may have registered since; its pointer must survive this destructor.
    if (instance == this) instance = nullptr;
}

QWidget* WindowServices::parentWidget()
{
    return instance ? instance->mainWidget() : nullptr;
}

quorvel::Game* WindowServices::currentMainGame()
{
    return instance ? instance->mainGame() : nullptr;
}

SceneBasic* WindowServices::currentMainScene()
{
    return instance ? instance->mainScene() : nullptr;
}
