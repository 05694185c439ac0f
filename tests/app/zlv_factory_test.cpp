// After the start-up hooks the book managers make ZLV books by type and by
// path, and such a book opens with the key the settings hold for its path.
#include <gtest/gtest.h>

#include "app/entry/programhooks.h"
#include "book/manager/bookfactories.h"
#include "book/manager/bookmng.h"
#include "booktools/zlv/bookzolv.h"
#include "booktools/zlv_fixture.h"
#include "common/settingsfixture.h"

namespace {

class ZlvFactory : public qvgtest::SettingsFixture {};

}  // namespace

TEST_F(ZlvFactory, ManagersMakeZlvBooksByTypeAndPath)
{
    // The slot is emptied first, so the check two lines on proves that the hooks filled it and not
    // some earlier test in the same process.
    quorvel::BookFactorySlots::zlv = nullptr;
    installProgramHooks();
    ASSERT_TRUE(quorvel::BookFactorySlots::zlv);
    // The second path is in capitals, so the ending has to be recognised whatever its case.
    for (const char* path : {"/books/a.zlv.db3", "/books/B.ZLV.DB3"}) {
        std::unique_ptr<quorvel::Book> book(quorvel::BookMng::createBookByPath(path));
        EXPECT_NE(dynamic_cast<BookZOLV*>(book.get()), nullptr) << path;
    }
    std::unique_ptr<quorvel::Book> byType(quorvel::BookMng::createBook(quorvel::BookType::zlv));
    ASSERT_NE(byType, nullptr);
    EXPECT_EQ(byType->type, quorvel::BookType::zlv);
    // Another kind of file that also ends in .db3 gives null, so the last part of the ending alone
    // does not make a ZLV book.
    EXPECT_EQ(quorvel::BookMng::createBookByPath("/books/a.kelbo.db3"), nullptr);
}

TEST_F(ZlvFactory, AnInstalledBookOpensWithTheStoredKey)
{
    QVG_REQUIRE_PROGRAM("sqlcipher", cipher);
    installProgramHooks();
    const std::string path = dir.file("keyed.zlv.db3");
    // One record: no moves before it, so it belongs to the start position, with the move e2e4. The
    // file is made with a key that contains a semicolon.
    ASSERT_TRUE(zlvtest::makeBook(cipher, path, {{{}, "e2e4", 1, 3, 1, 0, ""}}, "pass;word"));

    EXPECT_EQ(quorvel::BookMng::loadBook(quorvel::ChessVariant::standard, path), nullptr);   // no key stored
    // The key is stored under the very path string that loadBook gets, as the lookup goes by path.
    settings->storeEncryptKey(QString::fromStdString(path), "pass;word");
    std::unique_ptr<quorvel::Book> book(quorvel::BookMng::loadBook(quorvel::ChessVariant::standard, path));
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->size(), 1);
    auto start = zlvtest::boardAfter({});
    std::vector<quorvel::BookMove> moves;
    const quorvel::Move m = book->probe(start.get(), moves, quorvel::BookParam(20, 100, 1, 0, -1), true, false);
    EXPECT_EQ(zolv::moveText(m, quorvel::ChessVariant::standard), "e2e4");
}
