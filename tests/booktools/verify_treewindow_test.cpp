// The book tree viewer inside the database window: a file that is no
// Polyglot book is told to the user, since the window's info bar is hidden
// while the tree shows; a sound book loads without a word.
#include <gtest/gtest.h>

#include <QTreeView>

#include <fstream>

#include "booktools/treeview/booktreehook.h"
#include "dbui/window/dbtabhooks.h"
#include "dbui/windowfixture.h"

namespace {

class VerifyTreeWindow : public wintest::WinFixture {
protected:
    void SetUp() override
    {
        WinFixture::SetUp();
        installBookTreeViewer();
    }
    void TearDown() override
    {
        dbtabs::factories().bookTree = nullptr;
        WinFixture::TearDown();
    }
    int noticesSaying(const QString& text) const
    {
        int n = 0;
        for (const prompts::Prompt& p : prompts.seen) n += p.kind == prompts::Kind::notice && p.text == text;
        return n;
    }
};

}  // namespace

TEST_F(VerifyTreeWindow, ABookThatDoesNotLoadIsToldInTheWindow)
{
    const std::string broken = path("broken.bin");
    std::ofstream(broken) << "short";
    auto viewer = wintest::winNewViewer();
    viewer->reload(QString::fromStdString(broken), false);
    const QString text = "Book error or wrong format (Polyglot only)";
    EXPECT_TRUE(wintest::winWaitFor([&] { return noticesSaying(text) == 1; }, 10000));

    const char* gnuchessBook = "/usr/share/games/gnuchess/book.bin";
    if (!std::ifstream(gnuchessBook)) GTEST_SKIP() << "no " << gnuchessBook;
    const size_t before = prompts.seen.size();
    viewer->reload(gnuchessBook, false);
    auto* tree = viewer->findChild<QTreeView*>("treeView");
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(wintest::winWaitFor([tree] { return tree->model()->rowCount() > 0; }, 10000));
    EXPECT_EQ(prompts.seen.size(), before);
}
