#pragma once
// Writing a downloaded piece in full. A short write is tried again, so the
// second attempt reports the system's reason ("No space left on device",
// "File too large") instead of a bare short count.
#include <QFile>
#include <QString>

inline bool writeWhole(QFile& file, const char* data, qint64 size, QString& error)
{
    while (size > 0) {
        const qint64 n = file.write(data, size);
        if (n <= 0) {
            error = file.errorString();
            return false;
        }
        data += n;
        size -= n;
    }
    if (!file.flush()) {
        // A buffered piece cut short by the system leaves its rest in the
        // buffer with no reason given; writing the rest again gives it.
        if (file.flush()) return true;
        error = file.errorString();
        return false;
    }
    return true;
}
