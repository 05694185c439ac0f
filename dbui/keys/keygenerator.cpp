#include "dbui/keys/keygenerator.h"

#include <QRandomGenerator>

const QString keyAlphabet =
    QStringLiteral("0123456789!@#$%^&*abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");

namespace {

// A uniform draw below n: values of the last, incomplete run of n are
// drawn again, so no result is more likely than another.
quint32 uniformBelow(QRandomGenerator* source, quint32 n)
{
    const quint32 limit = 0xffffffffu - 0xffffffffu % n;
    quint32 v;
    do {
        v = source->generate();
    } while (v >= limit);
    return v % n;
}

}  // namespace

QString generatePassword()
{
    QRandomGenerator* source = QRandomGenerator::system();
    const int length = 64 + static_cast<int>(uniformBelow(source, 64));
    const quint32 size = static_cast<quint32>(keyAlphabet.size());
    QString key;
    key.reserve(length);
    for (int i = 0; i < length; i++) {
        key += keyAlphabet.at(static_cast<int>(uniformBelow(source, size)));
    }
    return key;
}
