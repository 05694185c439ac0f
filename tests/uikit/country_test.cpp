/*
 * Checks the country table's lookups in both directions, name to code and code to name. The table
 * is empty until init fills the name list and the two maps, so the fixture calls it before each
 * test, while one test outside the fixture covers the state before it. Failed lookups are expected
 * to give an empty string.
 */
#include <gtest/gtest.h>

#include "uikit/country/countrymng.h"

namespace {

class CountryTable : public ::testing::Test {
protected:
    void SetUp() override { mng.init(); }
    CountryMng mng;
};

TEST(CountryTableBeforeInit, LooksUpNothing)
{
    CountryMng empty;
    EXPECT_TRUE(empty.countryNames.isEmpty());
    EXPECT_EQ(empty.getCode("United States"), QString());
    EXPECT_EQ(empty.getCountryName("US"), QString());
}

TEST_F(CountryTable, HasAllRowsInTableOrder)
{
    ASSERT_EQ(mng.countryNames.size(), 250);
    EXPECT_EQ(mng.countryNames.first(), "Afghanistan");
    EXPECT_EQ(mng.countryNames.last(), QString::fromUtf8("Åland Islands"));
    // Equal sizes show that no name or code occurs twice: a repeated key would leave its map below
    // 250.
    EXPECT_EQ(mng.nameToCode.size(), 250);
    EXPECT_EQ(mng.codeToName.size(), 250);
    // Not strictly alphabetical: these follow their neighbours as listed.
    EXPECT_EQ(mng.countryNames.indexOf(QString::fromUtf8("Côte d'Ivoire")),
              mng.countryNames.indexOf("Czechia") + 1);
    EXPECT_EQ(mng.countryNames.indexOf(QString::fromUtf8("Réunion")),
              mng.countryNames.indexOf("Rwanda") + 1);
}

TEST_F(CountryTable, NamesAndCodesMatchInAnyLetterCase)
{
    struct Case { const char* name; const char* code; };
    const Case cases[] = {
        {"United States", "US"},
        {"United Kingdom", "GB"},
        {"Earth", "TX"},
        {"Curaçao", "CW"},
        {"Côte d'Ivoire", "CI"},
        {"Réunion", "RE"},
        {"Saint Barthélemy", "BL"},
        {"Åland Islands", "AX"},
        {"Bonaire, Sint Eustatius and Saba", "BQ"},
        {"Korea (the Democratic People's Republic of)", "KP"},
        {"Virgin Islands (U.S.)", "VI"},
        {"Zimbabwe", "ZW"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QString code = QString::fromLatin1(c.code);
        // The accented names need Unicode case folding: lower-casing turns Å into å, which an
        // ASCII-only comparison would miss.
        for (const QString& n : {name, name.toLower(), name.toUpper()})
            EXPECT_EQ(mng.getCode(n), code) << n.toStdString();
        // The reverse lookup returns the name as listed, whatever the case of the code.
        for (const QString& k : {code, code.toLower()})
            EXPECT_EQ(mng.getCountryName(k), name) << k.toStdString();
    }
}

TEST_F(CountryTable, EmptyOrUnknownGivesEmpty)
{
    // Only whole names match: no prefix, no trimming of the leading blank, and no code in place of
    // a name.
    for (const char* s : {"", "Atlantis", "USA", "United", " United States"}) {
        EXPECT_EQ(mng.getCode(s), QString()) << s;
    }
    for (const char* s : {"", "ZZ", "U", "USA"}) {
        EXPECT_EQ(mng.getCountryName(s), QString()) << s;
    }
}

}  // namespace
