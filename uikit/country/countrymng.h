#pragma once
// Country names and their two-letter codes, looked up both ways.
#include <QMap>
#include <QString>
#include <QStringList>

// Name/code pairs in display order, ended by a pair of empty texts (UTF-8).
extern const char* const countryNameAndCodes[][2];

class CountryMng {
public:
    // Fills the maps and the name list from the table; call once.
    void init();

    // Code of a country name in any letter case; empty when unknown.
    QString getCode(const QString& name) const;
    // Name of a code in any letter case; empty when unknown.
    QString getCountryName(const QString& code) const;

    QMap<QString, QString> nameToCode;   // lower-case name -> code
    QMap<QString, QString> codeToName;   // upper-case code -> name
    QStringList countryNames;            // table order
};

extern CountryMng countryMng;
