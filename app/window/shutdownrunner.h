#pragma once
// Runs the operating system's power-off command.  The command is a program
// with fixed arguments, never a shell line; tests replace the runner so that
// nothing can switch the machine off.
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

struct ShutdownCommandResult {
    bool started = false;
    int exitCode = -1;
    QString reason;   // why it failed, empty on success
};

using ShutdownRunner = std::function<ShutdownCommandResult(const QString& program, const QStringList& arguments)>;

// The runner in use; the default starts the program found on PATH and waits
// a bounded time for its exit status.
ShutdownRunner& shutdownRunner();
ShutdownCommandResult runShutdownProgram(const QString& program, const QStringList& arguments);

// Runs "shutdown -P now" through the runner; an empty text on success, else
// "Cannot shutdown" with the reason.
std::string mySystemShutdown();
