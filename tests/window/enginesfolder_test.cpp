// The engines folder beside the program: links to real engines configure
// both, a removed link drops its configuration, books go to both managers.
#include <QFile>

#include <atomic>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "app/window/mainwindow.h"
#include "book/manager/bookmng.h"
#include "engine/configs/configmng.h"
#include "game/mng/analysisgamemng.h"
#include "game/tourmng/tourmng.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool hasBook(const quorvel::BookMng& mng, const std::string& path)
{
    for (quorvel::Book* book : mng.books(quorvel::ChessVariant::standard)) {
        if (book && book->path == path) return true;
    }
    return false;
}

class EnginesFolderTest : public WindowFixture {};

TEST_F(EnginesFolderTest, LinksGiveConfigurationsAndBooksGoToBothManagers)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    QVG_REQUIRE_PROGRAM("fairymax", fairymax);
    const std::string folder = dir.file("qvg-engines");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::symlink(stockfish.c_str(), (folder + "/stockfish").c_str()), 0);
    ASSERT_EQ(::symlink(fairymax.c_str(), (folder + "/fairymax").c_str()), 0);
    const std::string book = folder + "/small.bin";
    {
        std::ofstream out(book, std::ios::binary);
        out << std::string(16, '\0');   // one Polyglot entry
    }
    const std::string enginesJson = dir.file("quorvelengines.json");
    quorvel::configMng.clear();
    gameMng.loadCreateJsonFile(dir.file("quorvelmain.json"), enginesJson);

    quorvel::JsonMaker detector;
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

}  // namespace
