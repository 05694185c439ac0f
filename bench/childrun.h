#pragma once
// A window bench run in a child process of its own (Qt fixes its settings
// paths once per process): qvg-bench runs the internal job offscreen with a
// fresh home and configuration folder, and its "key: value" lines come back.
#include <QMap>
#include <QString>

#include <functional>
#include <string>

namespace qvgbench {

// False, after a message naming the job and the run, when the child did not
// end within two minutes. Needs a QCoreApplication.
bool runChildJob(const QString& childJob, long long run, QMap<QString, QString>& values);

// Running children of this process whose name holds program (engines left).
int childProcesses(const std::string& program);

// The whole of a small file (a /proc entry) read without exceptions: empty
// when it cannot be read, as when its process has just ended.
std::string readSmallFile(const std::string& path);

// Turns the event loop until pred holds; false after boundMs.
bool waitUntil(const std::function<bool()>& pred, int boundMs);
// The same with only a short pause between turns, for jobs that time how
// soon the GUI thread answers.
bool spinUntil(const std::function<bool()>& pred, int boundMs);

}  // namespace qvgbench
