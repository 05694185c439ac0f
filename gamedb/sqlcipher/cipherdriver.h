#pragma once
// The encrypted SQLite driver of the game databases, for Qt SQL.

namespace kelbo {

// Registers the driver "QSQLCIPHER" with QSqlDatabase (in this process, no
// plugin and no QCoreApplication needed).  Safe to call from any thread and
// any number of times; true when the driver is available.
bool installCipherDriver();

}  // namespace kelbo
