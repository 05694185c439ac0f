// Unpacking downloaded archives: a good archive made by zip unpacks with
// its modes masked; archives whose entries would leave the target folder,
// links, set-uid entries and damaged archives are refused before anything
// is written.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/testdata.h"
#include "dlmock.h"
#include "download/core/safeunzip.h"

namespace {

// Archives are built in a scratch folder, by the zip program or by Python, and unpacked by
// unzipArchiveSafely into the target folder beside them. A result has either an error or the list
// of unpacked paths in archive order. After a refusal the tests list the files left in the scratch
// folder, so a stray file shows up even when the error text is right. The last test checks
// safeEntryPath, the cleaning of a single entry name, by itself.
class SafeUnzipTest : public ::testing::Test {
protected:
    QString root() const { return QString::fromStdString(dir.path()); }
    QString target() const { return root() + "/target"; }
    // The target has to exist before a test unpacks into it or compares its contents.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(target())); }
    // An archive written by Python's zipfile with entries (name, mode, data).
    QString pyZip(const QString& name, const QString& entries)
    {
        const QString path = root() + "/" + name;
        // The entries are the text of a Python list, put in place of %1. System 3 marks the
        // archive as made on Unix, where the upper 16 bits of external_attr hold the file mode;
        // hence the shift. The mode includes the type: 0o100644 is a regular file, 0o120777 a
        // symbolic link and 0o010644 a fifo.
        const QString script = QString(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for name, mode, data in %1:
        info = zipfile.ZipInfo(name)
        info.create_system = 3
        info.external_attr = mode << 16
        z.writestr(info, data)
)").arg(entries);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(dltest::runProgram("/usr/bin/python3", {"-c", script, path}));
        return path;
    }
    // Every file below the scratch folder but the archives.
    QStringList filesOutsideArchives() const
    {
        QStringList found;
        // Starts at the scratch folder and not the target, so a file written beside the target is
        // found. Hidden and System add dot files, fifos and broken links, which a plain listing
        // leaves out.
        QDirIterator it(root(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (!file.endsWith(".zip")) found << QDir(root()).relativeFilePath(file);
        }
        return found;
    }

    qvgtest::TempDir dir;
};

TEST_F(SafeUnzipTest, GoodArchiveMadeByZipUnpacksInOrderWithMaskedModes)
{
    const QString src = root() + "/src";
    ASSERT_TRUE(QDir().mkpath(src + "/engine/bin"));
    // Both files get modes wider than the unpacker may keep: 0777 here and 0666 for the text file,
    // set by chmod so that the umask has no say.
    QFile exe(src + "/engine/bin/run");
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.write("#!/bin/sh\necho hi\n");
    exe.close();
    ::chmod(QFile::encodeName(exe.fileName()).constData(), 0777);
    QFile doc(src + "/engine/readme.txt");
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.write(QByteArray(100000, 'x'));
    doc.close();
    ::chmod(QFile::encodeName(doc.fileName()).constData(), 0666);
    // Run inside src so that entry names begin with "engine". With -r zip also stores the folders,
    // which is why the first path in the result is the folder itself.
    ASSERT_TRUE(dltest::runProgram("zip", {"-r", "-q", root() + "/e.zip", "engine"}, src));

    const UnzipResult result = unzipArchiveSafely(root() + "/e.zip", target());
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    ASSERT_FALSE(result.paths.isEmpty());
    EXPECT_EQ(result.paths.first(), target() + "/engine");
    EXPECT_TRUE(result.paths.contains(target() + "/engine/bin/run"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target() + "/engine/bin/run").constData(), &st), 0);
    // Write permission for group and others is taken away: 0777 becomes 0755, and 0666 below
    // becomes 0644. The mask 07777 keeps the set-uid, set-gid and sticky bits in the comparison.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    ASSERT_EQ(::stat(QFile::encodeName(target() + "/engine/readme.txt").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(QFileInfo(target() + "/engine/readme.txt").size(), 100000);
    // The staging folder is gone.
    EXPECT_EQ(QDir(target()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList({"engine"}));

    // Unpacking again replaces the files.
    EXPECT_TRUE(unzipArchiveSafely(root() + "/e.zip", target()).error.isEmpty());
}

TEST_F(SafeUnzipTest, NamesWithBlanksAndNonAsciiUnpackAsNamed)
{
    // The archive has no entry for "Mein Ordner", so the folder is made on the way and the result
    // names just the two files.
    const UnzipResult result = unzipArchiveSafely(
        pyZip("names.zip", R"([("Mein Ordner/Bücher ü.bin", 0o100644, "b"), ("Ærø games.kelbo.db3", 0o100644, "g")])"),
        target());
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(result.paths, QStringList({target() + QString::fromUtf8("/Mein Ordner/Bücher ü.bin"),
                                         target() + QString::fromUtf8("/Ærø games.kelbo.db3")}));
    for (const QString& path : result.paths) EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
}

TEST_F(SafeUnzipTest, UnsafeArchivesAreRefusedBeforeAnythingIsWritten)
{
    // Most cases put a harmless entry first: if entries were written as they are checked, ok.txt
    // would be left behind. The link case pairs a link with a file that would be written through
    // it.
    const char* const cases[] = {
        R"([("ok.txt", 0o100644, "a"), ("../../x", 0o100644, "evil")])",
        R"([("ok.txt", 0o100644, "a"), ("/abs", 0o100644, "evil")])",
        R"([("ok.txt", 0o100644, "a"), ("a/../../x", 0o100644, "evil")])",
        R"([("link", 0o120777, "/tmp"), ("link/x", 0o100644, "evil")])",
        R"([("ok.txt", 0o100644, "a"), ("suid", 0o104755, "evil")])",
        R"([("ok.txt", 0o100644, "a"), ("fifo", 0o010644, "")])",
        R"([("ok.txt", 0o100644, "a"), ("c:\\x", 0o100644, "evil")])",
    };
    int n = 0;
    for (const char* entries : cases) {
        const QString zip = pyZip(QString("bad%1.zip").arg(n++), entries);
        const UnzipResult result = unzipArchiveSafely(zip, target());
        EXPECT_EQ(result.error, "unsafe archive") << entries;
        EXPECT_TRUE(result.paths.isEmpty()) << entries;
        // The target is shared by all cases and starts empty, so the list must stay empty
        // throughout.
        EXPECT_EQ(filesOutsideArchives(), QStringList()) << entries;
    }
}

// The target folder holds the user's own files: an archive's file named
// like one of its folders does not take the folder's contents with it.
TEST_F(SafeUnzipTest, AFileNamedLikeAFolderOfTheTargetIsRefused)
{
    ASSERT_TRUE(QDir().mkpath(target() + "/engine/books"));
    QFile mine(target() + "/engine/books/mine.bin");
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("my book");
    mine.close();
    // The clash comes alone, after an entry that could have been written, and one level higher,
    // where "engine" would replace the whole tree. In each case engine/run must be missing and the
    // user's book still there.
    for (const char* entries : {R"([("engine/books", 0o100644, "x")])",
                                R"([("engine/run", 0o100755, "x"), ("engine/books", 0o100644, "x")])",
                                R"([("engine", 0o100644, "x")])"}) {
        const UnzipResult result = unzipArchiveSafely(pyZip("clash.zip", entries), target());
        EXPECT_FALSE(result.error.isEmpty()) << entries;
        EXPECT_TRUE(result.paths.isEmpty()) << entries;
        EXPECT_EQ(filesOutsideArchives(), QStringList({"target/engine/books/mine.bin"})) << entries;
    }
    // Beside the folder, the same archive's other files still go in.
    const UnzipResult ok = unzipArchiveSafely(pyZip("fine.zip", R"([("engine/run", 0o100755, "x")])"), target());
    EXPECT_TRUE(ok.error.isEmpty()) << ok.error.toStdString();
    EXPECT_TRUE(QFile::exists(target() + "/engine/books/mine.bin"));
    EXPECT_TRUE(QFile::exists(target() + "/engine/run"));
}

TEST_F(SafeUnzipTest, DamagedOrNonArchivesAreRefused)
{
    QFile text(root() + "/page.zip");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("<html>Not here</html>");
    text.close();
    // A web page saved under an archive's name is told by its content, not its suffix.
    EXPECT_EQ(unzipArchiveSafely(text.fileName(), target()).error, "not a zip archive");

    // A byte of the stored data changed: its CRC no longer matches.
    const QString zip = pyZip("crc.zip", R"([("data.bin", 0o100644, "A" * 5000)])");
    QFile file(zip);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const int at = bytes.indexOf("AAAA");
    ASSERT_GT(at, 0);
    // Ten bytes into a run of 5000 is well inside the data. The length does not change, so the
    // headers still fit and the checksum is what gives the damage away.
    bytes[at + 10] = 'B';
    // readAll leaves the position at the end; without the seek the changed bytes would be appended
    // after the old archive.
    file.seek(0);
    file.write(bytes);
    file.close();
    const UnzipResult result = unzipArchiveSafely(zip, target());
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_FALSE(QFile::exists(target() + "/data.bin"));
}

TEST(SafeEntryPath, Cleaning)
{
    // Empty and "." parts are dropped, as is a trailing slash. An empty result means refused: ".."
    // anywhere rejects the whole name, even "a/..", which would not leave the folder, and so do a
    // leading slash, a backslash, a drive letter and a name with nothing left in it.
    EXPECT_EQ(safeEntryPath("a/./b//c"), "a/b/c");
    EXPECT_EQ(safeEntryPath("dir/"), "dir");
    for (const char* bad : {"", "/", "..", "a/..", "/etc/passwd", "\\x", "a\\..\\b", "C:x"})
        EXPECT_EQ(safeEntryPath(bad), QString()) << bad;
}

}  // namespace
