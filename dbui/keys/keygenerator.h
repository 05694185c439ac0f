#pragma once
// New database keys: 64 to 127 characters of a 70-character alphabet, drawn
// from the operating system's secure random source.
#include <QString>

// The digits, "!@#$%^&*", then the lower- and upper-case letters.
extern const QString keyAlphabet;

QString generatePassword();
