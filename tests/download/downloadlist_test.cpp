// The download list: reading items (kinds of "size", statuses, platforms,
// mistyped keys), merging the local copy into the built-in list, sorting,
// the written form read back, and the addresses items are fetched from.
#include <QDir>
#include <QFile>
#include <QUrl>

#include <json/value.h>

#include <gtest/gtest.h>

#include "common/settingsfixture.h"
#include "core/base/jsonsavable.h"
#include "download/core/downloaditem.h"
#include "download/core/downloadmng.h"
#include "download/syzygy/downloadsyzygymng.h"
#include "uikit/config/configpath.h"

namespace {

// Both the config folder and the built-in list path point into a temporary directory for the
// length of a test. The manager is not made in SetUp: a test writes its JSON files first and then
// constructs mng, because the constructor is what reads them.
class DownloadListTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        oldConfig = mainConfigPath;
        mainConfigPath = QString::fromStdString(dir.path()) + "/";
        DownloadMng::builtInPath = QString::fromStdString(dir.file("builtin.json"));
    }
    void TearDown() override
    {
        // The manager goes first, while the paths it was built with are still in force and the
        // temporary directory has not yet been torn down.
        mng.reset();
        mainConfigPath = oldConfig;
        // Put back from a literal, not from a saved value as mainConfigPath is, so a change of the
        // default path has to be repeated here.
        DownloadMng::builtInPath = QStringLiteral("://quorveldllist.json");
        SettingsFixture::TearDown();
    }
    // A failed ASSERT leaves only this helper, and the calling test goes on. The file is closed
    // when the QFile goes out of scope, so the text is on disk before a manager reads it.
    void write(const std::string& name, const QByteArray& text)
    {
        QFile file(QString::fromStdString(dir.file(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // Makes an empty file and returns its path, for use as an item's "out": the status
    // "downloaded" is kept only while that file exists. EXPECT is used because ASSERT cannot stand
    // in a function that returns a value.
    QString existing()
    {
        const QString path = QString::fromStdString(dir.file("out.bin"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    static Json::Value parse(const char* text)
    {
        Json::Value json;
        std::string errors;
        EXPECT_TRUE(quorvel::JsonSavable::loadFromJsonString(text, json, errors)) << errors;
        return json;
    }
    // Names in the manager's current order. value() gives an empty list for a purpose that has no
    // entry and, unlike operator[], does not insert one.
    QStringList names(DownloadPurpose purpose) const
    {
        QStringList list;
        for (const DownloadItem* item : mng->lists.value(int(purpose))) list << item->name;
        return list;
    }

    QString oldConfig;
    std::unique_ptr<DownloadMng> mng;
};

TEST_F(DownloadListTest, ItemFieldsFromJson)
{
    const QString out = existing();
    // The size may be a number or a text: "12" gives 12, while "big" gives 0 but stays readable in
    // sizeString. The platform name is matched by case, so "linux" is accepted and "Linux" counts
    // as another platform; these rows therefore expect a run on Linux.
    struct Case {
        const char* json;
        int size;
        const char* sizeString;
        DownloadStatus status;
    } cases[] = {
        {R"({"name":"a","url":"x","size":1234})", 1234, "1234", DownloadStatus::none},
        {R"({"name":"a","url":"x","size":"12"})", 12, "12", DownloadStatus::none},
        {R"({"name":"a","url":"x","size":"big"})", 0, "big", DownloadStatus::none},
        {R"({"name":"a","url":"x","status":"downloading"})", 0, "", DownloadStatus::none},
        {R"({"name":"a","url":"x","status":"error"})", 0, "", DownloadStatus::none},
        {R"({"name":"a","url":"x","status":"downloaded","out":"/no/such/file"})", 0, "", DownloadStatus::none},
        {R"({"name":"a","url":"x","os":"linux"})", 0, "", DownloadStatus::none},
        {R"({"name":"a","url":"x","os":"mac"})", 0, "", DownloadStatus::otherPlatform},
        {R"({"name":"a","url":"x","os":"Linux"})", 0, "", DownloadStatus::otherPlatform},
    };
    for (const Case& c : cases) {
        DownloadItem item(DownloadPurpose::engine, parse(c.json));
        EXPECT_EQ(item.size, c.size) << c.json;
        EXPECT_EQ(item.sizeString, c.sizeString) << c.json;
        EXPECT_EQ(item.status, c.status) << c.json;
    }
    Json::Value kept = parse(R"({"name":"a","url":"x","status":"downloaded"})");
    // The path is added after parsing because the temporary directory is known only at run time.
    // It is the counterpart of the "/no/such/file" row above, where the same status falls back to
    // none.
    kept["out"] = out.toStdString();
    EXPECT_EQ(DownloadItem(DownloadPurpose::book, kept).status, DownloadStatus::downloaded);
    EXPECT_EQ(DownloadItem::statusFromString("nonsense"), DownloadStatus::none);
    EXPECT_EQ(DownloadItem::statusToString(DownloadStatus::error), "error");
}

TEST_F(DownloadListTest, MistypedKeyStopsTheReadingOfTheFile)
{
    // The elo of d2 is a number where a text is expected. Reading stops there: the engines read
    // before it stay under key 0, the db list is lost together with its valid d1, and the books
    // are never reached.
    write("list.json", R"({"engines":[{"name":"e1","url":"u"}],
        "db":[{"name":"d1","url":"u"},{"name":"d2","url":"u","elo":2500}],
        "books":[{"name":"b1","url":"u"}]})");
    QStringList urls;
    DownloadLists lists;
    testing::internal::CaptureStderr();
    DownloadMng::loadJson(QString::fromStdString(dir.file("list.json")), urls, lists);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: Exception when parsing json from string - "), std::string::npos) << err;
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists.value(0).size(), 1);
    // loadJson hands the items over to the caller, which has to delete them.
    for (const auto& list : lists) qDeleteAll(list);
}

TEST_F(DownloadListTest, ItemsWithoutNameOrUrlOrForOtherPlatformsAreDropped)
{
    // The 7 among the urls is not a text and is skipped without stopping the reading, unlike a
    // mistyped key in an item. A purpose that is missing from the file gets no entry at all, not
    // an empty list.
    write("builtin.json", R"({"base":{"urls":["https://h/",7],"version":"2"},
        "engines":[{"name":"keep","url":"dl/a.zip"},{"name":"","url":"u"},{"name":"nourl"},
                   {"name":"mac","url":"u","os":"mac"},{"name":"lin","url":"u","os":"linux"}]})");
    mng = std::make_unique<DownloadMng>();
    EXPECT_EQ(names(DownloadPurpose::engine), QStringList({"keep", "lin"}));
    EXPECT_EQ(mng->urls, QStringList({"https://h/"}));
    EXPECT_FALSE(mng->lists.contains(int(DownloadPurpose::nnue)));
}

TEST_F(DownloadListTest, LocalCopyMergesIntoTheBuiltInList)
{
    const QString out = existing();
    write("builtin.json", R"({"base":{"urls":["https://h/"]},
        "engines":[{"name":"e","ver":"1","type":"uci","url":"dl/e.zip","size":0},
                   {"name":"f","ver":"1","type":"uci","url":"dl/f.zip","size":10}]})");
    // Entry e agrees with the built-in one in name, ver, type and url, so the two become one item,
    // which takes the local out, status and size 77 in place of 0. Entry f differs in ver and url
    // and stays as a second item. Items and purposes known only locally are added.
    Json::Value local = parse(R"({"base":{"urls":["https://other/"]},
        "engines":[{"name":"e","ver":"1","type":"uci","url":"dl/e.zip","size":"77","status":"downloaded"},
                   {"name":"f","ver":"2","type":"uci","url":"dl/f2.zip"},
                   {"name":"new","url":"https://x/new.zip"}],
        "nnue":[{"name":"n","url":"https://n/nn.nnue"}]})");
    local["engines"][0]["out"] = out.toStdString();
    // Has to be written before the manager is constructed, and lands in the temporary directory
    // through the redirected mainConfigPath.
    ASSERT_TRUE(quorvel::JsonSavable::saveToJsonFile(getConfigFilePath(DownloadListJson).toStdString(), "", local, true));

    mng = std::make_unique<DownloadMng>();
    EXPECT_EQ(names(DownloadPurpose::engine), QStringList({"e", "f", "f", "new"}));
    const DownloadItem* e = mng->lists[0].at(0);
    EXPECT_EQ(e->out, out);
    EXPECT_EQ(e->size, 77);
    // What was downloaded before a restart still reads as downloaded.
    EXPECT_EQ(e->status, DownloadStatus::downloaded);
    EXPECT_EQ(mng->lists[0].at(1)->size, 10);
    EXPECT_EQ(names(DownloadPurpose::nnue), QStringList({"n"}));
    EXPECT_EQ(mng->urls.first(), "https://h/");
}

TEST_F(DownloadListTest, WrittenListReadsBackTheSame)
{
    const QString out = existing();
    Json::Value list = parse(R"({"base":{"urls":["https://h/"]},
        "engines":[{"name":"e","ver":"1","os":"linux","type":"uci","author":"Ä","elo":"2800","main":"bin/e",
                    "size":5,"url":"dl/e.zip","status":"downloaded",
                    "sha256":"00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"},
                   {"name":"g","url":"dl/g.zip","status":"downloaded","out":"/gone"}],
        "books":[{"name":"b","type":"polyglot","size":"1 KB","url":"dl/b.zip"}]})");
    list["engines"][0]["out"] = out.toStdString();
    ASSERT_TRUE(quorvel::JsonSavable::saveToJsonFile(dir.file("builtin.json"), "", list, false));
    mng = std::make_unique<DownloadMng>();
    ASSERT_TRUE(mng->saveFileList());

    QStringList urls;
    DownloadLists again;
    DownloadMng::loadJson(mng->path, urls, again);
    ASSERT_EQ(again.value(0).size(), 2);
    const DownloadItem* e = again[0].at(0);
    const DownloadItem* o = mng->lists[0].at(0);
    // Comparing the saved JSON of both items covers every key that is written, with no list of
    // fields to keep up to date here.
    EXPECT_EQ(e->saveToJson(), o->saveToJson());
    EXPECT_EQ(e->status, DownloadStatus::downloaded);
    EXPECT_EQ(e->author, QString::fromUtf8("Ä"));
    // The file "/gone" does not exist, so the status was dropped when the item was read.
    EXPECT_EQ(again[0].at(1)->status, DownloadStatus::none);
    EXPECT_EQ(again[2].at(0)->sizeString, "1 KB");
    // "size" is written as a text, optional keys only when set.
    const Json::Value written = again[2].at(0)->saveToJson();
    EXPECT_TRUE(written["size"].isString());
    EXPECT_FALSE(written.isMember("elo"));
    EXPECT_FALSE(written.isMember("sha256"));
    for (const auto& l : again) qDeleteAll(l);
}

TEST_F(DownloadListTest, SortByColumns)
{
    write("builtin.json", R"({"engines":[
        {"name":"b","ver":"2","elo":"2900","size":300,"type":"wb","url":"u"},
        {"name":"a","ver":"3","elo":"900","size":"x","type":"uci","url":"u"},
        {"name":"c","ver":"1","elo":"2500","size":20,"type":"uci","url":"u"}]})");
    mng = std::make_unique<DownloadMng>();
    struct Case {
        int column;
        bool ascending;
        QStringList order;
    } cases[] = {
        {0, true, {"a", "b", "c"}},  {0, false, {"c", "b", "a"}}, {1, true, {"c", "b", "a"}},
        {2, true, {"a", "c", "b"}},  {2, false, {"b", "c", "a"}},
    };
    for (const Case& c : cases) {
        // Each case starts from the order by name, so its result does not depend on the case
        // before it.
        mng->sort(DownloadPurpose::engine, 0, true);
        mng->sort(DownloadPurpose::engine, c.column, c.ascending);
        EXPECT_EQ(names(DownloadPurpose::engine), c.order) << c.column;
    }
    // Items a and c share the type "uci", so only the place of b, with "wb", is determined. For
    // column 2 above, elo is ordered as a number: 900, 2500, 2900 gives a, c, b, where a text
    // order would put "900" last.
    mng->sort(DownloadPurpose::engine, 4, true);
    EXPECT_EQ(names(DownloadPurpose::engine).last(), "b");
    // Mixed numbers and texts, and no order at all, keep every item.
    for (int column : {3, 5, 6}) {
        mng->sort(DownloadPurpose::engine, column, true);
        QStringList order = names(DownloadPurpose::engine);
        // The names are sorted before comparing because only the set of items is checked here, not
        // their order.
        order.sort();
        EXPECT_EQ(order, QStringList({"a", "b", "c"}));
    }
}

TEST(DownloadUrls, RelativeAbsoluteAndSavedNames)
{
    // A relative address is appended to the base, an absolute one ignores it, and a relative one
    // without a base gives an empty url.
    EXPECT_EQ(DownloadItem::requestUrl("dl/e.zip", "https://h/").toString(), "https://h/dl/e.zip");
    EXPECT_EQ(DownloadItem::requestUrl("https://x/y.zip", "https://h/").toString(), "https://x/y.zip");
    EXPECT_TRUE(DownloadItem::requestUrl("dl/e.zip", "").isEmpty());
    EXPECT_EQ(DownloadItem::saveFileName(QUrl("https://h/dl/a%20b.zip"), "/f"), "/f/a b.zip");
    EXPECT_EQ(DownloadItem::saveFileName(QUrl("https://h/dl/e.zip"), ""), "e.zip");
    // Only the last name of the path: nothing from outside leaves the folder.
    EXPECT_EQ(DownloadItem::saveFileName(QUrl("https://h/dl/..%2F..%2Fx.zip"), "/f"), "/f/x.zip");
    // The name is cut after decoding: "%2Fetc%2Fx.zip" becomes "/etc/x.zip", and only "x.zip" is
    // kept.
    EXPECT_EQ(DownloadItem::saveFileName(QUrl("https://h/dl/%2Fetc%2Fx.zip"), "/f"), "/f/x.zip");
    EXPECT_EQ(DownloadItem::saveFileName(QUrl("https://h/dl/M%C3%BCller%20B%C3%BCcher.zip"), "/f"), "/f/Müller Bücher.zip");
}

// The folder follows from the piece letters on both sides of the "v". KQRvKQR has 3 + 3 = 6 and
// goes to "3-6men"; KRPPvKRP has 4 + 3 = 7 and goes to "7men/4v3_pawnful", pawnful because a P
// occurs. The base has no trailing slash here.
TEST(DownloadUrls, SyzygyMirrorLayout)
{
    const QString base = "ftp://m/pub/syzygy";
    struct Case {
        const char* file;
        const char* url;
    } cases[] = {
        {"KQvK.rtbw", "ftp://m/pub/syzygy/3-6men/KQvK.rtbw"},
        {"KQRvKQR.rtbz", "ftp://m/pub/syzygy/3-6men/KQRvKQR.rtbz"},
        {"KRPPvKRP.rtbw", "ftp://m/pub/syzygy/7men/4v3_pawnful/KRPPvKRP.rtbw"},
        {"KQRBNvKQ.rtbz", "ftp://m/pub/syzygy/7men/5v2_pawnless/KQRBNvKQ.rtbz"},
        {"KQRBvKQR.rtbz", "ftp://m/pub/syzygy/7men/4v3_pawnless/KQRBvKQR.rtbz"},
    };
    for (const Case& c : cases) EXPECT_EQ(DownloadSyzygyMng::fileUrl(base, c.file).toString(), c.url);
}

}  // namespace
