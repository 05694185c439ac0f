#include "app/dialogs/windowservices.h"

WindowServices* WindowServices::instance = nullptr;

WindowServices::~WindowServices()
{
    if (instance == this) instance = nullptr;
}

QWidget* WindowServices::parentWidget()
{
    return instance ? instance->mainWidget() : nullptr;
}
