#pragma once
// The game database hooks: the default import options of the settings and
// the game managers' append-to-database function.  Need no application
// object, so the console mode installs them before a tournament starts.

// Fills Settings::defaultDbImportOptions and quorvel::GameMng::append2DbFunc.
void installDatabaseHooks();
