#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "common/filehooks.h"
#include "common/testdata.h"
#include "core/base/helpers.h"
#include "core/base/jsonable.h"
#include "core/base/jsonparsing.h"
#include "core/base/jsonsavable.h"

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeJsonFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

using qvgtest::installFileHooks;

class Doc : public JsonSavable {
public:
    Json::Value content;
    int parsed = 0;
    Json::Value createJsonForSaving() override { return content; }
    bool parseJsonAfterLoading(Json::Value& json) override
    {
        ++parsed;
        content = json;
        return json.isObject() && json["n"].asInt() >= 0;   // asInt throws on a non-number
    }
};

class Point : public Jsonable {
public:
    int x = 0, y = 0;
    int loads = 0;
    bool load(const Json::Value& obj) override
    {
        ++loads;
        if (!obj.isObject()) return false;
        x = obj["x"].asInt();
        y = obj["y"].asInt();
        return true;
    }
    Json::Value saveToJson() const override
    {
        Json::Value v;
        v["x"] = x;
        v["y"] = y;
        return v;
    }
};

class Collector : public JsonParsing {
public:
    std::vector<std::string> docs;
    std::vector<int> tasks;
    void parseJson(Json::Value& json, int taskId, const std::string&) override
    {
        docs.push_back(Jsonable::json2String(json, false));
        tasks.push_back(taskId);
    }
};

Json::Value number(int n)
{
    Json::Value v;
    v["n"] = n;
    return v;
}

class JsonSaveTest : public ::testing::Test {
protected:
    void SetUp() override { installFileHooks(); }
    qvgtest::TempDir tmp;
};

}  // namespace

TEST_F(JsonSaveTest, BackupRule)
{
    const std::string path = tmp.file("quorvelmain.json");

    // First save with a backup: nothing to back up yet.
    ASSERT_TRUE(JsonSavable::saveToJsonFile(path, path + ".bk", number(1), true));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path + ".bk"));
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    ASSERT_TRUE(JsonSavable::saveToJsonFile(path, path + ".bk", number(2), true));
    Json::Value a, b;
    ASSERT_TRUE(JsonSavable::loadFromJsonFile(path, a, false));
    ASSERT_TRUE(JsonSavable::loadFromJsonFile(path + ".bk", b, false));
    EXPECT_EQ(a["n"].asInt(), 2);
    EXPECT_EQ(b["n"].asInt(), 1);

    // A third save keeps only the latest previous content as backup.
    ASSERT_TRUE(JsonSavable::saveToJsonFile(path, path + ".bk", number(3), true));
    ASSERT_TRUE(JsonSavable::loadFromJsonFile(path + ".bk", b, false));
    EXPECT_EQ(b["n"].asInt(), 2);

    // Without a backup the file is replaced and no ".bk" appears.
    const std::string other = tmp.file("other.json");
    ASSERT_TRUE(JsonSavable::saveToJsonFile(other, "", number(1), true));
    ASSERT_TRUE(JsonSavable::saveToJsonFile(other, "", number(2), true));
    ASSERT_TRUE(JsonSavable::loadFromJsonFile(other, a, false));
    EXPECT_EQ(a["n"].asInt(), 2);
    EXPECT_FALSE(fs::exists(other + ".bk"));
    EXPECT_FALSE(fs::exists(other + ".tmp"));

    // A ".tmp" left over by an interrupted save is simply overwritten.
    writeJsonFile(other + ".tmp", "{ half");
    ASSERT_TRUE(JsonSavable::saveToJsonFile(other, "", number(5), true));
    ASSERT_TRUE(JsonSavable::loadFromJsonFile(other, a, false));
    EXPECT_EQ(a["n"].asInt(), 5);
}

TEST_F(JsonSaveTest, WriterForm)
{
    const std::string path = tmp.file("f.json");
    Json::Value v;
    v["x"] = 0.1234;
    v["list"].append(1);
    v["list"].append("two");
    ASSERT_TRUE(JsonSavable::saveToJsonFile(path, "", v, false));
    const std::string compact = readFile(path);
    EXPECT_EQ(compact.find('\n'), std::string::npos) << compact;
    EXPECT_NE(compact.find("0.123"), std::string::npos) << compact;
    EXPECT_EQ(compact.find("0.1234"), std::string::npos) << compact;

    ASSERT_TRUE(JsonSavable::saveToJsonFile(path, "", v, true));
    EXPECT_NE(readFile(path).find("\n  \"x\""), std::string::npos) << readFile(path);
}

TEST_F(JsonSaveTest, FolderMissingOrNotAFolder)
{
    // Run as root a read-only folder does not stop a write, so the unwritable
    // place is a path whose parent is a regular file.
    writeJsonFile(tmp.file("plain"), "x");
    const std::string paths[] = {tmp.file("missing/f.json"), tmp.file("plain/f.json")};
    for (const auto& path : paths) {
        EXPECT_FALSE(JsonSavable::saveToJsonFile(path, path + ".bk", number(1), true)) << path;
        EXPECT_FALSE(fs::exists(path + ".tmp"));
    }
    EXPECT_FALSE(fs::exists(tmp.file("missing")));
    EXPECT_EQ(readFile(tmp.file("plain")), "x");

    if (geteuid() != 0) {
        ASSERT_EQ(mkdir(tmp.file("ro").c_str(), 0555), 0);
        EXPECT_FALSE(JsonSavable::saveToJsonFile(tmp.file("ro/f.json"), "", number(1), true));
        chmod(tmp.file("ro").c_str(), 0755);
    }
}

TEST_F(JsonSaveTest, FailedWriteKeepsStoredFile)
{
    // The ".tmp" opens but every write fails, as on a full disk.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "/dev/full missing";
    const std::string path = tmp.file("f.json");
    ASSERT_TRUE(JsonSavable::saveToJsonFile(path, "", number(1), true));
    const std::string before = readFile(path);
    fs::create_symlink("/dev/full", path + ".tmp");

    EXPECT_FALSE(JsonSavable::saveToJsonFile(path, path + ".bk", number(2), true));
    EXPECT_EQ(readFile(path), before);
    EXPECT_FALSE(fs::exists(path + ".bk"));
    EXPECT_FALSE(fs::is_symlink(path + ".tmp"));
    EXPECT_TRUE(fs::exists("/dev/full"));
}

// A stored file the user made read-only is not replaced, even by the
// superuser (whom permissions do not stop): the save fails, the file stays.
TEST_F(JsonSaveTest, ReadOnlyStoredFileIsNotReplaced)
{
    const std::string path = tmp.file("f.json");
    ASSERT_TRUE(JsonSavable::saveToJsonFile(path, "", number(1), true));
    const std::string before = readFile(path);
    for (mode_t mode : {0444, 0400, 0000}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        errno = 0;
        EXPECT_FALSE(JsonSavable::saveToJsonFile(path, path + ".bk", number(2), true));
        EXPECT_EQ(errno, EACCES);
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        EXPECT_EQ(readFile(path), before);
        EXPECT_FALSE(fs::exists(path + ".tmp"));
        EXPECT_FALSE(fs::exists(path + ".bk"));
    }
    EXPECT_TRUE(JsonSavable::saveToJsonFile(path, "", number(2), true));
    EXPECT_NE(readFile(path), before);
}

// A save that meets the file size limit (a full disk, "ulimit -f"), in a
// child: told as failed where the signal is ignored, cut off where it is
// not; either way the stored file is the old one, whole.
TEST_F(JsonSaveTest, SaveCutOffByTheFileSizeLimitKeepsStoredFile)
{
    const std::string path = tmp.file("f.json");
    ASSERT_TRUE(JsonSavable::saveToJsonFile(path, "", number(1), true));
    const std::string before = readFile(path);
    Json::Value big(Json::arrayValue);
    for (int i = 0; i < 20000; ++i) big.append("entry " + std::to_string(i));

    struct Case {
        const char* what;
        bool ignoreSignal;
    };
    for (const Case& c : {Case{"signal ignored", true}, Case{"signal kills", false}}) {
        SCOPED_TRACE(c.what);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, c.ignoreSignal ? SIG_IGN : SIG_DFL);
            const rlimit limit{16384, 16384};
            setrlimit(RLIMIT_FSIZE, &limit);
            _exit(JsonSavable::saveToJsonFile(path, "", big, true) ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (c.ignoreSignal) {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 3);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        }
        EXPECT_EQ(readFile(path), before);
    }
    // The cut-off write's leftover takes nothing from the next save.
    EXPECT_TRUE(JsonSavable::saveToJsonFile(path, "", big, true));
    Json::Value back;
    ASSERT_TRUE(JsonSavable::loadFromJsonFile(path, back, false));
    EXPECT_EQ(back, big);
}

// Texts come back byte for byte through a save and a load, also those that
// are not UTF-8 (a file name in Latin-1, a cut sequence) or hold controls.
TEST_F(JsonSaveTest, TextsComeBackByteForByte)
{
    const std::string texts[] = {
        "/opt/\xe9" "checs/moteur",     // Latin-1
        "\x80lone continuation",
        "cut at the end \xe2\x82",
        "caf\xc3\xa9 \xf0\x9f\x98\x80",  // UTF-8 with a 4-byte sequence
        "tab\tquote\"back\\slash\x01\x1f",
        std::string("nul\0inside", 11),
        "\xe2\x80\xa8 line separator",
    };
    const std::string path = tmp.file("texts.json");
    for (bool indented : {true, false}) {
        Json::Value doc;
        for (const std::string& text : texts) {
            doc["list"].append(text);
            doc[text] = text;
        }
        ASSERT_TRUE(JsonSavable::saveToJsonFile(path, "", doc, indented));
        Json::Value back;
        ASSERT_TRUE(JsonSavable::loadFromJsonFile(path, back, false));
        for (size_t i = 0; i < std::size(texts); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(back["list"][static_cast<Json::ArrayIndex>(i)].asString(), texts[i]);
            EXPECT_EQ(back[texts[i]].asString(), texts[i]);
        }
    }
}

// Saves of one file from two threads at once (the engines file from a
// detection and from the window) do not mix: every save that says so wrote
// its document whole, and the file is always one of them.
TEST_F(JsonSaveTest, SavesOfOneFileFromTwoThreadsDoNotMix)
{
    const std::string path = tmp.file("engines.json");
    Json::Value docs[2];
    for (int d = 0; d < 2; ++d) {
        for (int i = 0; i < 3000; ++i) docs[d].append("document " + std::to_string(d) + " entry " + std::to_string(i));
    }
    std::atomic<int> failed{0};
    auto saver = [&](int d) {
        for (int i = 0; i < 40; ++i) {
            if (!JsonSavable::saveToJsonFile(path, path + ".bk", docs[d], i % 2 == 0)) ++failed;
        }
    };
    std::thread a(saver, 0), b(saver, 1);
    a.join();
    b.join();
    EXPECT_EQ(failed.load(), 0);
    for (const std::string& file : {path, path + ".bk"}) {
        SCOPED_TRACE(file);
        Json::Value back;
        ASSERT_TRUE(JsonSavable::loadFromJsonFile(file, back, false));
        EXPECT_TRUE(back == docs[0] || back == docs[1]);
    }
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(JsonSaveTest, FailedRenameKeepsStoredFile)
{
    // The target is a folder with content: renaming a file over it fails.
    const std::string path = tmp.file("f.json");
    fs::create_directory(path);
    writeJsonFile(path + "/keep", "k");
    EXPECT_FALSE(JsonSavable::saveToJsonFile(path, "", number(1), true));
    EXPECT_EQ(readFile(path + "/keep"), "k");
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(JsonSaveTest, FailedBackupKeepsStoredFile)
{
    const std::string path = tmp.file("f.json");
    ASSERT_TRUE(JsonSavable::saveToJsonFile(path, path + ".bk", number(1), true));
    const std::string before = readFile(path);

    // A copy hook that cannot copy (the backup's folder is full, say).
    copyFile = [](const std::string&, const std::string&) {};
    EXPECT_FALSE(JsonSavable::saveToJsonFile(path, path + ".bk", number(2), true));
    EXPECT_EQ(readFile(path), before);
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    // Without a backup asked for, the same hook is not needed.
    EXPECT_TRUE(JsonSavable::saveToJsonFile(path, "", number(3), true));
}

TEST_F(JsonSaveTest, MemberLoadAndSave)
{
    Doc doc;
    const std::string path = tmp.file("doc.json");
    EXPECT_TRUE(doc.getJsonPath().empty());

    // A missing file: false, no message, but the path is remembered.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(doc.loadFromJsonFile(path, true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(doc.getJsonPath(), path);
    EXPECT_EQ(doc.parsed, 0);

    doc.content = number(7);
    ASSERT_TRUE(doc.saveToJsonFile(true));
    doc.content = number(8);
    ASSERT_TRUE(doc.saveToJsonFile(true));

    Doc back;
    ASSERT_TRUE(back.loadFromJsonFile(path, false));
    EXPECT_EQ(back.content["n"].asInt(), 8);
    ASSERT_TRUE(back.loadFromJsonFile(path + ".bk", false));
    EXPECT_EQ(back.content["n"].asInt(), 7);

    // Invalid JSON in the file: false without a message.
    writeJsonFile(path, "{ not json");
    EXPECT_FALSE(back.loadFromJsonFile(path, true));

    // A member of the wrong type: the exception is caught and reported.
    writeJsonFile(path, "{\"n\": \"seven\"}");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(back.loadFromJsonFile(path, true));
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Error: Exception when parsing json file - ", 0), 0u);

    // Text edited in a dialog comes back through loadFromJsonString.
    EXPECT_TRUE(back.loadFromJsonString(number(9).toStyledString(), false));
    EXPECT_EQ(back.content["n"].asInt(), 9);
    EXPECT_EQ(back.getJsonPath(), path);   // a text load leaves the path alone
    EXPECT_NE(back.getJsonString().find("\"n\" : 9"), std::string::npos);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(back.loadFromJsonString("{\"n\": []}", true));
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Error: Exception when parsing json from stream - ", 0), 0u);
}

TEST(Jsonable, StringFormsAndMerge)
{
    Point p;
    EXPECT_FALSE(p.loadFromJsonString(""));
    EXPECT_EQ(p.loads, 0);
    EXPECT_FALSE(p.loadFromJsonString("{x:"));
    EXPECT_EQ(p.loads, 0);
    EXPECT_FALSE(p.loadFromJsonString("[1]"));
    EXPECT_EQ(p.loads, 1);
    ASSERT_TRUE(p.loadFromJsonString("{\"x\": 3, \"y\": -4}"));
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, -4);
    EXPECT_EQ(p.saveToJsonString(), "{\"x\":3,\"y\":-4}");
    EXPECT_EQ(Jsonable::json2String(p.saveToJson(), true), "{\n  \"x\" : 3,\n  \"y\" : -4\n}");

    Json::Value dst, src;
    dst["a"] = 1;
    dst["o"]["k"] = 1;
    src["a"] = 2;
    src["b"] = 3;
    src["o"]["j"] = 2;
    Json::Value keep = dst;
    Jsonable::merge(keep, src, JsonMerge::keepExisting);
    EXPECT_EQ(keep["a"].asInt(), 1);
    EXPECT_EQ(keep["b"].asInt(), 3);
    EXPECT_FALSE(keep["o"].isMember("j"));   // one level deep
    Json::Value over = dst;
    Jsonable::merge(over, src, JsonMerge::overwrite);
    EXPECT_EQ(over["a"].asInt(), 2);
    EXPECT_EQ(over["b"].asInt(), 3);
    EXPECT_FALSE(over["o"].isMember("k"));
}

TEST(Jsonable, DebugPrinter)
{
    Json::Value v;
    v["a"] = 1;
    testing::internal::CaptureStdout();
    Jsonable::printOut(v, "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "{\n\"a\" : 1,\n},\n");

    Json::Value w;
    w["s"] = "t\"x";
    w["l"].append(true);
    w["l"].append(2.5);
    testing::internal::CaptureStdout();
    Jsonable::printOut(w, "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "{\n\"l\" : [\ntrue,\n2.5,\n  \n],\n,\n\"s\" : \"t\"x\",\n},\n");
}

TEST(JsonParsing, SplitsStreamedChunks)
{
    struct Case { std::string text; std::vector<std::string> docs; };
    const Case cases[] = {
        {"{\"a\":1}", {"{\"a\":1}"}},
        {"{\"a\":1}{\"b\":2}", {"{\"a\":1}", "{\"b\":2}"}},
        {"{\"a\":1}\n\r\n {\"b\":2}\n", {"{\"a\":1}", "{\"b\":2}"}},
        {"[1][2]", {"[1]", "[2]"}},
        {"{\"a\":[1]}[{}]", {"{\"a\":[1]}", "[{}]"}},
        // Brackets inside strings are text, not document boundaries.
        {"{\"t\":\"}{\"}", {"{\"t\":\"}{\"}"}},
        {"{\"t\":\"x]\\\"[y\"}{\"u\":\"]\\\\\"}[\"}{\"]",
         {"{\"t\":\"x]\\\"[y\"}", "{\"u\":\"]\\\\\"}", "[\"}{\"]"}},
    };
    for (const auto& c : cases) {
        Collector col;
        EXPECT_TRUE(col.parseJsonString(c.text, 1, "game")) << c.text;
        EXPECT_EQ(col.docs, c.docs) << c.text;
        EXPECT_EQ(col.tasks, std::vector<int>(c.docs.size(), 1));
    }

    Collector bad;
    EXPECT_FALSE(bad.parseJsonString("{\"a\":1}{\"b\":", 0, ""));
    EXPECT_FALSE(bad.parseJsonString("", 0, ""));
    EXPECT_TRUE(bad.docs.empty());
}

TEST(JsonParsing, DefaultHandlerPrints)
{
    JsonParsing p;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(p.parseJsonString("{\"a\":1}", 7, ""));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "JsonParsing::parseJson, taskId: 7\n{\n\"a\" : 1,\n},\n");
}
