// Generated database keys: length, alphabet, and no two alike.
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include "dbui/keys/keygenerator.h"

TEST(KeysGenerator, TenThousandKeysFitTheRulesAndDiffer)
{
    ASSERT_EQ(keyAlphabet.size(), 70);
    const QSet<QChar> alphabet(keyAlphabet.begin(), keyAlphabet.end());
    ASSERT_EQ(alphabet.size(), 70);
    for (const QChar c : QString("0123456789!@#$%^&*azAZ")) EXPECT_TRUE(alphabet.contains(c)) << c.toLatin1();

    QSet<QString> seen;
    QSet<int> lengths;
    QSet<QChar> used;
    for (int i = 0; i < 10000; i++) {
        const QString key = generatePassword();
        ASSERT_GE(key.size(), 64) << i;
        ASSERT_LE(key.size(), 127) << i;
        for (const QChar c : key) {
            ASSERT_TRUE(alphabet.contains(c)) << "character " << c.unicode() << " in key " << i;
            used.insert(c);
        }
        seen.insert(key);
        lengths.insert(key.size());
    }
    EXPECT_EQ(seen.size(), 10000);
    // Every length and every character turns up: the draws span their ranges.
    EXPECT_EQ(lengths.size(), 64);
    EXPECT_EQ(used.size(), 70);
}
