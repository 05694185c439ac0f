// A build killed midway leaves its file beside the target; the next build
// of that target removes the files of its own naming left by earlier runs,
// and nothing else.
#include <utime.h>

#include <QFile>
#include <QFileInfo>

#include <fstream>

#include <gtest/gtest.h>

#include "gamedb/buildleftovers.h"
#include "gamedbtest.h"

namespace {

std::string leftoverMake(const qvgtest::TempDir& dir, const std::string& name, bool old)
{
    const std::string path = dir.file(name);
    // The temporary stream closes at the end of this statement, so the text is written before
    // utime sets the date; a later write would bring the date back to now.
    std::ofstream(path) << "half a build";
    if (old) {
        utimbuf times{946684800, 946684800};   // 2000-01-01, before any running process
        ::utime(path.c_str(), &times);
    }
    return path;
}

bool leftoverExists(const std::string& path)
{
    return QFileInfo::exists(QString::fromStdString(path));
}

}  // namespace

TEST(BuildLeftovers, AnEarlierRunsFilesGoAndNothingElse)
{
    qvgtest::TempDir dir;
    const std::string target = dir.file("games.kelbo.db3");
    const std::string tmp = leftoverMake(dir, "games.kelbo.db3.Ab12Cd.tmp", true);
    const std::string building = leftoverMake(dir, ".games.kelbo.db3.Zx98Yw.building", true);
    // Named in the same pattern as the first file but with a fresh date, so its age alone has to
    // keep it.
    const std::string running = leftoverMake(dir, "games.kelbo.db3.Qq11Rr.tmp", false);
    const std::string other = leftoverMake(dir, "other.kelbo.db3.Ab12Cd.tmp", true);
    // Old like the removed files, but the part before .tmp has five letters where theirs have six
    // characters, so here the name has to keep it.
    const std::string notes = leftoverMake(dir, "games.kelbo.db3.notes.tmp", true);
    // The result counts the files removed: the old .tmp and the old .building file, 2 of the 5
    // made above.
    EXPECT_EQ(kelbo::removeBuildLeftovers(QString::fromStdString(target)), 2);
    EXPECT_FALSE(leftoverExists(tmp));
    EXPECT_FALSE(leftoverExists(building));
    EXPECT_TRUE(leftoverExists(running)) << "a build of now keeps its file";
    EXPECT_TRUE(leftoverExists(other));
    EXPECT_TRUE(leftoverExists(notes));
}

TEST(BuildLeftovers, TheBuilderRemovesThemAtItsStart)
{
    qvgtest::TempDir dir;
    const std::string pgn = dir.file("in.pgn");
    std::ofstream(pgn) << gamedbtest::game("[White \"a\"]\n[Black \"b\"]\n[Result \"1-0\"]", "1. e4 e5 1-0");
    const std::string target = dir.file("games.kelbo.db3");
    // Dated back before the build starts, so that it passes for the file of an earlier run and not
    // of this one.
    const std::string tmp = leftoverMake(dir, "games.kelbo.db3.Ab12Cd.tmp", true);
    gamedbtest::TestBuilder b;
    gamedbtest::build(b, {QString::fromStdString(pgn)}, QString::fromStdString(target));
    EXPECT_TRUE(b.errors.isEmpty()) << b.errors.join("\n").toStdString();
    EXPECT_TRUE(leftoverExists(target));
    EXPECT_FALSE(leftoverExists(tmp));
}
