/*
 * Unpacks a zip archive in two passes over its entries. The first checks names, types and sizes
 * and records one UnzipEntry each; the second writes the contents into a temporary folder inside
 * the target folder. Only when everything has been unpacked are the top-level entries moved to
 * their place, so an archive that turns out damaged halfway changes none of the user's files.
 */
#include "download/core/safeunzip.h"

#include "download/core/filewrite.h"

#include "core/base/durablefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <quazip5/quazip.h>
#include <quazip5/quazipfile.h>
#include <quazip5/quazipfileinfo.h>

#include <string>
#include <vector>

namespace {

constexpr quint32 unixTypeMask = 0170000;
constexpr quint32 unixRegular = 0100000;
constexpr quint32 unixDirectory = 0040000;
constexpr quint32 unixSetId = 06000;
// Zip's "made by" host byte for Unix.
constexpr int zipHostUnix = 3;

struct UnzipEntry {
    QString path;   // cleaned, relative, '/' separated
    bool isDir = false;
    bool executable = false;
};

QString unsafeText()
{
    return QStringLiteral("unsafe archive");
}

std::string fsName(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Moves `from` to `to`, replacing what is there; folders merge. Each file is
// on disk before its rename and each folder it lands in synced after, so a
// power loss leaves no empty engine or book behind.
bool moveReplacing(const QString& from, const QString& to)
{
    const QFileInfo src(from);
    const QFileInfo dst(to);
    if (src.isDir()) {
        // A link is removed as a link, even if it points to a folder; otherwise the files would
        // land in the folder it leads to. isSymLink is asked separately because exists is false
        // for a link without a target.
        if ((dst.exists() || dst.isSymLink()) && (!dst.isDir() || dst.isSymLink()) && !QFile::remove(to)) return false;
        if (!QFileInfo(to).isDir()) {
            if (!QDir().mkdir(to)) return false;
            quorvel::syncFolder(fsName(QFileInfo(to).absolutePath()));
        }
        QDir dir(from);
        // Hidden and System bring in dot files and broken links too; without them they would stay
        // in the temporary folder and vanish with it.
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            if (!moveReplacing(from + "/" + name, to + "/" + name)) return false;
        return true;
    }
    // A folder is never removed for a file.
    if (dst.isDir() && !dst.isSymLink()) return false;
    return quorvel::replaceFileDurably(fsName(from), fsName(to));
}

}  // namespace

// Gives the cleaned relative path, or an empty string for a name that is refused. "a/./b//c"
// becomes "a/b/c", while "a/../b" is refused as a whole and not resolved to "b". A name such as
// "./" also ends up empty, so the caller refuses it too.
QString safeEntryPath(const QString& entryName)
{
    if (entryName.isEmpty() || entryName.startsWith('/') || entryName.contains('\\') || entryName.contains(QChar(0)))
        return QString();
    // Refuses drive names such as "C:x", and with them any name whose second character is a colon.
    if (entryName.size() >= 2 && entryName.at(1) == ':') return QString();
    QStringList parts;
    for (const QString& part : entryName.split('/')) {
        if (part.isEmpty() || part == ".") continue;
        if (part == "..") return QString();
        parts << part;
    }
    return parts.join('/');
}

UnzipResult unzipArchiveSafely(const QString& zipPath, const QString& folder)
{
    UnzipResult result;
    QuaZip zip(zipPath);
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdUnzip)) {
        result.error = QStringLiteral("not a zip archive");
        return result;
    }

    // Every entry is checked before anything is written.
    std::vector<UnzipEntry> entries;
    quint64 total = 0;
    QSet<QString> files;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            result.error = QStringLiteral("damaged archive");
            return result;
        }
        UnzipEntry entry;
        entry.path = safeEntryPath(info.name);
        if (entry.path.isEmpty()) {
            result.error = unsafeText();
            return result;
        }
        // Read from the raw name, since cleaning has already dropped the closing slash from
        // entry.path.
        entry.isDir = info.name.endsWith('/');
        if ((info.versionCreated >> 8) == zipHostUnix) {
            // Unix archivers keep the file mode in the upper 16 bits. Mode 0100755 gives a regular
            // file that is executable; a symbolic link, 0120000, is refused. Type 0 means that
            // none was recorded and is accepted.
            const quint32 mode = info.externalAttr >> 16;
            const quint32 type = mode & unixTypeMask;
            if ((type != 0 && type != unixRegular && type != unixDirectory) || (mode & unixSetId)) {
                result.error = unsafeText();
                return result;
            }
            if (type == unixDirectory) entry.isDir = true;
            entry.executable = (mode & 0111) != 0;
        }
        // A file may not sit below another entry's file ("a" then "a/x").
        const QStringList parts = entry.path.split('/');
        // Looks at each parent of the path: for "a/b/c" these are "a" and "a/b".
        for (int i = 1; i < parts.size(); i++)
            if (files.contains(parts.mid(0, i).join('/'))) {
                result.error = unsafeText();
                return result;
            }
        if (!entry.isDir) files.insert(entry.path);
        total += info.uncompressedSize;
        entries.push_back(entry);
    }
    // The loop ends in the same way after the last entry and on a read error; only the error code
    // tells them apart.
    if (zip.getZipError() != UNZ_OK) {
        result.error = QStringLiteral("damaged archive");
        return result;
    }
    if (entries.empty()) {
        result.error = QStringLiteral("empty archive");
        return result;
    }
    // A file in place of a folder of the user's would take the whole folder
    // with it.
    for (const UnzipEntry& entry : entries) {
        // A link to a folder is let through, because moveReplacing replaces just the link.
        const QFileInfo there(folder + "/" + entry.path);
        if (!entry.isDir && there.isDir() && !there.isSymLink()) {
            result.error = QStringLiteral("%1 would replace the folder of that name").arg(entry.path);
            return result;
        }
    }
    const QStorageInfo storage(folder);
    // A negative number of bytes means that the size is unknown; the check is then skipped and a
    // full disk shows up when writing.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && quint64(storage.bytesAvailable()) < total) {
        result.error = QStringLiteral("not enough free space");
        return result;
    }

    // Lies inside the target folder so that moving in is a rename on the same file system and not
    // a copy. The object deletes the folder when it goes out of scope, which cleans up on each
    // early return as well.
    QTemporaryDir staging(folder + "/.unpack-XXXXXX");
    if (!staging.isValid()) {
        result.error = QStringLiteral("cannot write into %1").arg(folder);
        return result;
    }
    const QString stage = staging.path();
    std::vector<char> buffer(1 << 20);
    // Runs in step with the second pass: the first stored one record per entry in the same order,
    // so entries[index] describes the current one. The increment sits in the loop header so that
    // continue cannot skip it.
    size_t index = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), index++) {
        const UnzipEntry& entry = entries[index];
        const QString target = stage + "/" + entry.path;
        if (entry.isDir) {
            if (!QDir().mkpath(target)) {
                result.error = QStringLiteral("cannot create %1").arg(entry.path);
                return result;
            }
            continue;
        }
        // An archive may name "a/b.txt" without an entry for "a", so the parent folders are made
        // here.
        QDir().mkpath(QFileInfo(target).path());
        QuaZipFile in(&zip);
        if (!in.open(QIODevice::ReadOnly)) {
            result.error = QStringLiteral("damaged archive");
            return result;
        }
        QFile outFile(target);
        if (!outFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            result.error = outFile.errorString();
            return result;
        }
        for (;;) {
            const qint64 n = in.read(buffer.data(), qint64(buffer.size()));
            if (n < 0) {
                result.error = QStringLiteral("damaged archive");
                return result;
            }
            if (n == 0) break;
            if (!writeWhole(outFile, buffer.data(), n, result.error)) return result;
        }
        in.close();
        // The checksum is compared when the entry is closed, so damaged contents show up only
        // after close.
        if (in.getZipError() != UNZ_OK) {
            result.error = QStringLiteral("damaged archive (%1)").arg(entry.path);
            return result;
        }
        outFile.close();
        // Of the archive's mode only the executable bit counts: 0100600 becomes 0644 and 0100755
        // becomes 0755.
        QFileDevice::Permissions perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                         QFileDevice::ReadOther;
        if (entry.executable) perms |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        QFile::setPermissions(target, perms);
    }

    // Everything is unpacked: move the top-level entries in.
    QSet<QString> moved;
    for (const UnzipEntry& entry : entries) {
        const QString top = entry.path.section('/', 0, 0);
        // "eng/bin/x" and "eng/readme" share the top entry "eng", which is moved once with all its
        // contents. If a later one fails, those already moved stay.
        if (moved.contains(top)) continue;
        moved.insert(top);
        if (!moveReplacing(stage + "/" + top, folder + "/" + top)) {
            result.error = QStringLiteral("cannot move %1 into %2").arg(top, folder);
            return result;
        }
    }
    const QString base = QDir(folder).absolutePath();
    // Lists each entry, folders included, in the order of the archive.
    for (const UnzipEntry& entry : entries) result.paths << QDir::toNativeSeparators(base + "/" + entry.path);
    return result;
}
