/*
 * Powers the machine off by running an external program and turns a failure into a text for the
 * user. mySystemShutdown() calls whichever runner is set; runShutdownProgram() is the default and
 * blocks its caller until the program ends or a time limit passes.
 */
#include "app/window/shutdownrunner.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

// Returns a reference, so assigning to the result replaces the runner for later calls.
ShutdownRunner& shutdownRunner()
{
    static ShutdownRunner runner = runShutdownProgram;
    return runner;
}

ShutdownCommandResult runShutdownProgram(const QString& program, const QStringList& arguments)
{
    ShutdownCommandResult result;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        result.reason = QCoreApplication::translate("BaseWindow", "%1 not found").arg(program);
        return result;
    }
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForStarted(10000)) {
        result.reason = process.errorString();
        return result;
    }
    result.started = true;
    // The limits add up: 10 s to start, 30 s to finish and 5 s after the kill, so about 45 s at
    // worst.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        result.reason = QCoreApplication::translate("BaseWindow", "%1 did not finish").arg(program);
        return result;
    }
    // A crashed program has no usable exit code; -1 sends it into the failure branch below.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (result.exitCode != 0) {
        const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
        result.reason = output.isEmpty()
                            ? QCoreApplication::translate("BaseWindow", "exit status %1").arg(result.exitCode)
                            : output;
    }
    return result;
}

std::string mySystemShutdown()
{
    const ShutdownRunner runner = shutdownRunner();
    // Calling an empty std::function would throw, so an unset runner gives a default result, which
    // counts as a failure without a reason.
    const ShutdownCommandResult result =
        runner ? runner(QStringLiteral("shutdown"), {QStringLiteral("-P"), QStringLiteral("now")})
               : ShutdownCommandResult{};
    if (result.started && result.exitCode == 0) return std::string();
    QString text = QCoreApplication::translate("BaseWindow", "Cannot shutdown");
    if (!result.reason.isEmpty()) text += ": " + result.reason;
    return text.toStdString();
}
