#pragma once
// Unpacking a downloaded zip archive. Entry names come from the network: the
// whole archive is checked before anything is written, then unpacked into a
// staging folder inside the target and moved in.
#include <QString>
#include <QStringList>

struct UnzipResult {
    // The unpacked paths in archive order (absolute, native separators).
    QStringList paths;
    // Empty on success; else why nothing was installed.
    QString error;
};

// Refused ("unsafe archive"): a name that is absolute, holds "..", a drive
// or a backslash; a link, device or pipe; a set-uid or set-gid entry.
// Refused ("not enough free space"): more unpacked bytes than the folder
// has free. Modes are masked to 0755 (executable) or 0644.
UnzipResult unzipArchiveSafely(const QString& zipPath, const QString& folder);

// The cleaned relative path of an entry name, empty when it is unsafe.
QString safeEntryPath(const QString& entryName);
