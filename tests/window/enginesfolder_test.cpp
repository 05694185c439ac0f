// The engines folder beside the program: links to real engines configure
// both, a removed link drops its configuration, books go to both managers.
#include <QFile>

#include <atomic>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include <QSqlQuery>

#include "app/window/mainwindow.h"
#include "book/base/book.h"
#include "book/manager/bookfactories.h"
#include "book/manager/bookmng.h"
#include "engine/configs/configmng.h"
#include "game/mng/analysisgamemng.h"
#include "game/tourmng/tourmng.h"
#include "gamedb/dbcore.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

// Copies the whole stream buffer into a string. A file that cannot be opened gives an empty
// string, so a check that a name is absent would also pass on a missing file; the test below pairs
// that check with one for a name that must be present.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Scans the books filed under one variant and compares paths letter for letter, so the caller must
// pass the path exactly as the manager holds it. Null entries are skipped.
bool hasBook(const quorvel::BookMng& mng, const std::string& path,
             quorvel::ChessVariant variant = quorvel::ChessVariant::standard)
{
    for (quorvel::Book* book : mng.books(variant)) {
        if (book && book->path == path) return true;
    }
    return false;
}

// The detected engines and the folder's book are the process's: they go
// with the test, so no later window lists them.
class EnginesFolderTest : public WindowFixture {
protected:
    // gtest runs this after a failed ASSERT too, so the cleanup does not depend on the test body
    // reaching its end. The base class comes last.
    void TearDown() override
    {
        quorvel::configMng.clear();
        for (const std::string& path : books) {
            gameMng.bookMng.removeByPath(path);
            tourMng.bookMng.removeByPath(path);
        }
        WindowFixture::TearDown();
    }
    std::vector<std::string> books;
};

// Stands in for the database book kind, which reads no moves here.
class DatabaseBookStandIn : public quorvel::Book {
public:
    bool isEmpty() const override { return false; }
    int64_t size() const override { return 1; }
    bool getOpeningLine(quorvel::ChessVariant, std::string&, std::vector<quorvel::Hist>&,
                        const quorvel::BookParam&, int, bool) const override
    {
        return false;
    }
    Book* convert(quorvel::BookType, int, int, bool, Progress) override { return nullptr; }
    bool add(quorvel::BoardCore*) override { return false; }
    void loadData(const std::string&) override {}
};

// A database file whose Info table holds `rows` (name, value).
void makeDatabase(const std::string& path, const std::vector<std::pair<QString, QString>>& rows)
{
    // The connection name contains the path, so two databases made in one test do not share a
    // connection. A failed ASSERT leaves only this function, which is why the callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    const QString name = QString::fromStdString("books::" + path);
    {
        // The block ends the life of the database handle and the query before removeDatabase. Qt
        // requires this order: a connection must not be removed while objects still refer to it.
        QSqlDatabase db = kelbo::DbCore::openDB(name, QString::fromStdString(path), QString());
        ASSERT_TRUE(db.isOpen());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE Info (Name TEXT, Value TEXT)"));
        for (const auto& row : rows) {
            ASSERT_TRUE(q.prepare("INSERT INTO Info VALUES (?, ?)"));
            q.addBindValue(row.first);
            q.addBindValue(row.second);
            ASSERT_TRUE(q.exec());
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

TEST_F(EnginesFolderTest, LinksGiveConfigurationsAndBooksGoToBothManagers)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    QVG_REQUIRE_PROGRAM("fairymax", fairymax);
    const std::string folder = dir.file("qvg-engines");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::symlink(stockfish.c_str(), (folder + "/stockfish").c_str()), 0);
    ASSERT_EQ(::symlink(fairymax.c_str(), (folder + "/fairymax").c_str()), 0);
    const std::string book = folder + "/small.bin";
    // Noted before the file exists, so TearDown takes the book out of both managers even if an
    // assertion ends the test early.
    books.push_back(book);
    {
        std::ofstream out(book, std::ios::binary);
        out << std::string(16, '\0');   // one Polyglot entry
    }
    const std::string enginesJson = dir.file("quorvelengines.json");
    quorvel::configMng.clear();
    gameMng.loadCreateJsonFile(dir.file("quorvelmain.json"), enginesJson);

    quorvel::JsonMaker detector;
    // Atomic, because the callback may run on another thread than the one that polls the flag.
    std::atomic<bool> done{false};
    detector.finishedFunc = [&] { done = true; };
    MainWindow::installEnginesFolder(detector, folder);
    ASSERT_TRUE(windowtest::waitFor([&] { return done.load(); }, 60000));
    const std::string saved = readFile(enginesJson);
    EXPECT_NE(saved.find("Stockfish"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Fairy-Max"), std::string::npos) << saved;
    EXPECT_EQ(quorvel::configMng.size(), 2u);
    EXPECT_TRUE(hasBook(gameMng.bookMng, book));
    EXPECT_TRUE(hasBook(tourMng.bookMng, book));

    ASSERT_EQ(::unlink((folder + "/fairymax").c_str()), 0);
    // The flag `done` is still true from the first run and cannot mark the end of this one, so
    // shutdown() comes before the counts are read. One of the two links is left, so two
    // configurations become one.
    MainWindow::installEnginesFolder(detector, folder);
    detector.shutdown();
    EXPECT_EQ(quorvel::configMng.size(), 1u);
    const std::string after = readFile(enginesJson);
    EXPECT_EQ(after.find("Fairy-Max"), std::string::npos) << after;
    EXPECT_NE(after.find("Stockfish"), std::string::npos);

    // A folder that is not there changes nothing and shows nothing.
    MainWindow::installDefaultBooks(dir.file("missing"));
    EXPECT_TRUE(hasBook(gameMng.bookMng, book));
}

TEST_F(EnginesFolderTest, DatabaseBooksTakeTheVariantTheyStore)
{
    const std::string folder = dir.file("qvg-engines");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string c960 = folder + "/fischer.zlv.db3";
    const std::string plain = folder + "/plain.zlv.db3";
    ASSERT_NO_FATAL_FAILURE(makeDatabase(c960, {{"GameCount", "3"}, {"Variant", "chess960"}}));
    ASSERT_NO_FATAL_FAILURE(makeDatabase(plain, {{"GameCount", "3"}}));
    const quorvel::ChessVariant current = quorvel::chessVariant;
    // Fixes the variant that a book without one of its own is filed under. The earlier value is
    // put back at the end.
    quorvel::chessVariant = quorvel::ChessVariant::standard;
    quorvel::installBookFactories();
    quorvel::BookFactorySlots::zlv = [] { return static_cast<quorvel::Book*>(new DatabaseBookStandIn()); };

    MainWindow::installDefaultBooks(folder);
    for (const quorvel::BookMng* mng : {&gameMng.bookMng, &tourMng.bookMng}) {
        EXPECT_TRUE(hasBook(*mng, c960, quorvel::ChessVariant::chess960));
        EXPECT_FALSE(hasBook(*mng, c960, quorvel::ChessVariant::standard));
        // Without a variant of its own a book is of the current variant.
        EXPECT_TRUE(hasBook(*mng, plain, quorvel::ChessVariant::standard));
    }

    quorvel::BookFactorySlots::zlv = nullptr;
    quorvel::chessVariant = current;
    for (quorvel::BookMng* mng : {&gameMng.bookMng, &tourMng.bookMng}) {
        mng->removeByPath(c960);
        mng->removeByPath(plain);
    }
}

}  // namespace
