/*
 * Storage for the shared callbacks; each starts empty, and calling an empty std::function throws
 * std::bad_function_call.
 */
#include "setup/game/gamesetupparts.h"

std::function<QWidget*(QWidget*)> GameSetupParts::makeOptionTable;
std::function<void(QWidget*, const QString&)> GameSetupParts::showEngineOptions;
std::function<QWidget*(QWidget*, quorvel::GameMng*)> GameSetupParts::makeOverallOptions;
std::function<bool(QWidget*)> GameSetupParts::addEngine;
