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

void WindowServices::dropUrls(const QList<QUrl>&)
{
}

void WindowServices::tourAction(int)
{
}

void WindowServices::newGameWithContent(int, const QString&)
{
}

void WindowServices::startTournament(bool)
{
}

void WindowServices::openDatabase(const QString&)
{
}
