// Table registry: names, file states, counters, flag bits, checksums, and
// damaged table files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "book/syzygy/cityhash.h"
#include "book/syzygy/syzygyinternal.h"
#include "book/syzygy/syzygytablebase.h"
#include "common/testdata.h"
#include "syzygy/syzygyhelper.h"

using namespace Tablebase;

namespace {

using TB = SyzygyTablebase;

// Fills the file with size zero bytes. Content does not matter to the census, which goes by name
// and size: 80 and 144 both leave 16 when divided by 64 and are accepted as table sizes.
void writeFile(const std::string& path, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    std::string data(size, '\0');
    out.write(data.data(), std::streamsize(data.size()));
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
}

// Every character but the 'v' stands for one piece: "KQvK" has four characters and gives 3.
int pieces(const std::string& name) { return int(name.size()) - 1; }

// The result points into the list, so it holds only until the list is rebuilt. A name that is not
// listed gives nullptr, which callers assert against before reading flags.
const SyzygyInfo* findInfo(const std::vector<SyzygyInfo>& list, const std::string& name)
{
    for (auto& i : list)
        if (i.name == name) return &i;
    return nullptr;
}

// Passes neither the fifty-move counter nor castling rights. The result is a WDL value from 0 to
// 4, or TB_RESULT_FAILED when no usable table answers.
unsigned probe(const syzygytest::TestPos& p)
{
    return TB::tb_probe_wdl_impl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns, p.ep,
                                 p.turn);
}

// Registry tests start from no registration and leave none behind.
class SyzygyRegistry : public testing::Test {
protected:
    // The registration lives in static state shared by all tests of the process, so each test has
    // to drop what an earlier one may have left.
    void SetUp() override { TB::tb_init("<empty>"); }
    void TearDown() override { TB::tb_free(); }
    // Destroyed with the fixture, after TearDown has run, so tb_free comes before the folder
    // object goes away.
    qvgtest::TempDir tmp;
};

TEST_F(SyzygyRegistry, NameListHasFixedGroupsAndOrder)
{
    // One present file is enough, because syzygyAllVec lists every name whether or not its file
    // exists.
    writeFile(tmp.file("KQvK.rtbw"), 80);
    TB::tb_init(tmp.path());
    ASSERT_EQ(syzygyAllVec.size(), 1511u);
    // Number of names with 3, 4, 5, 6 and 7 pieces. They add up to 1511, and the groups start at
    // indexes 0, 5, 35, 145 and 510, which the index checks below rely on.
    const int groups[5] = {5, 30, 110, 365, 1001};
    size_t at = 0;
    for (int g = 0; g < 5; ++g)
        for (int i = 0; i < groups[g]; ++i, ++at) ASSERT_EQ(pieces(syzygyAllVec[at].name), g + 3) << at;
    const char* first[] = {"KQvK", "KRvK", "KBvK", "KNvK", "KPvK", "KQvKQ"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(syzygyAllVec[size_t(i)].name, first[i]);
    EXPECT_EQ(syzygyAllVec[145].name, "KQQvKQQ");
    EXPECT_EQ(syzygyAllVec[146].name, "KQQvKQR");
    EXPECT_EQ(syzygyAllVec[147].name, "KQQvKQB");
    EXPECT_EQ(syzygyAllVec[35].name, "KQQvKQ");
    // The five-piece group starts at 35 with the 3-against-2 names: 15 pairs of white pieces times
    // 5 black pieces make 75, so the first 4-against-1 name stands at 35 + 75 = 110.
    EXPECT_EQ(syzygyAllVec[110].name, "KQQQvK");
    EXPECT_EQ(syzygyAllVec.back().name, "KPPPvKPP");

    // Names are distinct, and so are the material keys of all materials in
    // both colour orders.
    std::set<std::string> names;
    std::set<uint64_t> keys;
    // Counts one key for a material that is its own mirror, such as KQvKQ, and two for others,
    // such as KQvK. If two different materials shared a key, the set would end up smaller than
    // this sum.
    size_t expectedKeys = 0;
    for (auto& info : syzygyAllVec) {
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
        // First index is the side, second the piece type from 1 (pawn) to 5 (queen); slot 0 stays
        // zero. KQvKR gives counts[0][5] = 1 and counts[1][4] = 1.
        int counts[2][6] = {}, swapped[2][6] = {};
        int side = 0;
        for (char c : info.name) {
            // The leading blank shifts the letters so that the pointer difference t - types is the
            // piece type itself, with P at 1.
            const char* types = " PNBRQ";
            if (c == 'v') side = 1;
            // The search starts behind the blank. 'K' and 'v' are not in the string, so t is null
            // for them and they are not counted.
            const char* t = std::strchr(types + 1, c);
            if (t && c != 'K') counts[side][t - types]++;
        }
        for (int t = 0; t < 6; ++t) {
            swapped[0][t] = counts[1][t];
            swapped[1][t] = counts[0][t];
        }
        uint64_t k1 = detail::materialKey(counts), k2 = detail::materialKey(swapped);
        keys.insert(k1);
        keys.insert(k2);
        expectedKeys += k1 == k2 ? 1 : 2;
        EXPECT_NE(k1, 0u);
    }
    EXPECT_EQ(keys.size(), expectedKeys);
}

TEST_F(SyzygyRegistry, CensusOfThreePieceTables)
{
    for (const char* n : {"KQvK", "KRvK", "KBvK", "KNvK", "KPvK"}) {
        writeFile(tmp.file(std::string(n) + ".rtbw"), 80);
        // The DTZ files get a size different from the WDL files, so that the size check below can
        // tell which of the two is reported.
        writeFile(tmp.file(std::string(n) + ".rtbz"), 144);
    }
    TB::tb_init(tmp.path());
    EXPECT_EQ(TB::TB_LARGEST, 3);
    ASSERT_EQ(syzygyInfoVec.size(), 5u);
    const char* expected[] = {"KQvK", "KRvK", "KBvK", "KNvK", "KPvK"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(syzygyInfoVec[size_t(i)].name, expected[i]);
        EXPECT_EQ(syzygyInfoVec[size_t(i)].flags, SyzygyWdlPresent | SyzygyDtzPresent);
        // The reported size is that of the DTZ file, not the sum of both, which would be 224.
        EXPECT_EQ(syzygyInfoVec[size_t(i)].size, 144);
    }
    EXPECT_EQ(endgameCnt, 5);
    EXPECT_EQ(fileCnt, 10);
    EXPECT_EQ(missingCnt, 0);
    EXPECT_EQ(numWdl, 5);
    EXPECT_EQ(numDtz, 5);
    EXPECT_EQ(numDtm, 0);
    EXPECT_EQ(tbNumPiece, 4);
    // KPvK is the only one of the five with a pawn; tables with pawns are counted apart from those
    // without.
    EXPECT_EQ(tbNumPawn, 1);
    EXPECT_EQ(syzygyAllVec.size(), 1511u);
    EXPECT_EQ(TB::toString(), "Syzygy endgames: 5, pieces: 3, missing: 0; ");

    // Same list again: nothing is rescanned, even with a new file.
    writeFile(tmp.file("KQvKQ.rtbw"), 80);
    TB::tb_init(tmp.path());
    // A rescan would have found the four-piece KQvKQ and raised this to 4.
    EXPECT_EQ(TB::TB_LARGEST, 3);
    EXPECT_EQ(numWdl, 5);

    // A different list rescans, and the counts describe it alone.
    qvgtest::TempDir other;
    for (const char* n : {"KQvK", "KRvK", "KBvK", "KNvK", "KPvK"}) writeFile(other.file(std::string(n) + ".rtbw"), 80);
    writeFile(other.file("KRvK.rtbz"), 80);
    // Leaves KRvK with a DTZ file and no WDL file, while the other four have a WDL file and no DTZ
    // file.
    std::remove(other.file("KRvK.rtbw").c_str());
    TB::tb_init(other.path());
    EXPECT_EQ(TB::TB_LARGEST, 3);
    const SyzygyInfo* krk = findInfo(syzygyInfoVec, "KRvK");
    ASSERT_NE(krk, nullptr);
    EXPECT_EQ(krk->flags, 0);
    // KRvK counts as missing both files, although its DTZ file is there, and the other four lack
    // one DTZ file each. The same rule makes fileCnt 4 and not 5.
    EXPECT_EQ(missingCnt, 2 + 4);
    EXPECT_EQ(fileCnt, 4);
    EXPECT_EQ(endgameCnt, 4);
}

// A DTZ file is of use only together with its WDL file. Of ten files one is removed, yet two count
// as missing and eight as present, and the endgame drops out of endgameCnt.
TEST_F(SyzygyRegistry, MissingWdlHidesTheDtzFile)
{
    for (const char* n : {"KQvK", "KRvK", "KBvK", "KNvK", "KPvK"}) {
        writeFile(tmp.file(std::string(n) + ".rtbw"), 80);
        writeFile(tmp.file(std::string(n) + ".rtbz"), 80);
    }
    std::remove(tmp.file("KRvK.rtbw").c_str());
    TB::tb_init(tmp.path());
    const SyzygyInfo* krk = findInfo(syzygyInfoVec, "KRvK");
    ASSERT_NE(krk, nullptr);
    EXPECT_EQ(krk->flags, 0);
    EXPECT_EQ(missingCnt, 2);
    EXPECT_EQ(fileCnt, 8);
    EXPECT_EQ(endgameCnt, 4);
}

TEST_F(SyzygyRegistry, FolderListsAndEmptyRegistrations)
{
    qvgtest::TempDir a, b;
    writeFile(b.file("KQvK.rtbw"), 80);
    // Empty parts of the list, here between the two colons and after the last one, are dropped and
    // do not become folders. The table lies in the second folder, so the search has to go past the
    // first.
    TB::tb_init(a.path() + "::" + b.path() + ":");
    ASSERT_EQ(syzygyPathVec.size(), 2u);
    EXPECT_EQ(syzygyPathVec[0], a.path());
    EXPECT_EQ(syzygyPathVec[1], b.path());
    EXPECT_EQ(TB::TB_LARGEST, 3);
    EXPECT_EQ(splitString(":x::y:", ':'), (std::vector<std::string>{"x", "y"}));

    // A folder without tables replaces the former registration as well: the largest size returns
    // to 0 and the census is empty, while the list of all names stays complete.
    TB::tb_init(a.path());
    EXPECT_EQ(TB::TB_LARGEST, 0);
    EXPECT_TRUE(syzygyInfoVec.empty());
    EXPECT_EQ(syzygyAllVec.size(), 1511u);

    TB::tb_init(b.path());
    EXPECT_EQ(TB::TB_LARGEST, 3);
    TB::tb_init("");
    EXPECT_EQ(TB::TB_LARGEST, 0);
    EXPECT_EQ(numWdl, 0);
}

TEST_F(SyzygyRegistry, IncompleteFileIsReportedAndMissing)
{
    // 1000000 is 64 * 15625 and leaves no remainder, where a table file must leave 16, so the size
    // alone gives the file away.
    writeFile(tmp.file("KRvK.rtbw"), 1000000);
    // One usable three-piece table keeps the census from being empty; without it KRvK would not be
    // listed in syzygyInfoVec at all.
    writeFile(tmp.file("KQvK.rtbw"), 80);
    testing::internal::CaptureStderr();
    TB::tb_init(tmp.path());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Incomplete tablebase file KRvK.rtbw\n"), std::string::npos) << err;
    const SyzygyInfo* krk = findInfo(syzygyInfoVec, "KRvK");
    ASSERT_NE(krk, nullptr);
    EXPECT_EQ(krk->flags, 0);
    EXPECT_EQ(numWdl, 1);
}

TEST_F(SyzygyRegistry, ChecksumVerdictsAndFlags)
{
    writeFile(tmp.file("KRvK.rtbw"), 80);
    writeFile(tmp.file("KRvK.rtbz"), 80);
    writeFile(tmp.file("KQvK.rtbw"), 80);
    TB::tb_init(tmp.path());
    // Looks the entry up anew on each call, so no pointer is kept across the updates.
    auto flags = [] { return findInfo(syzygyInfoVec, "KRvK")->flags; };
    const int base = SyzygyWdlPresent | SyzygyDtzPresent;
    ASSERT_EQ(flags(), base);

    TB::updateChecksum("KRvK.rtbz", false);
    // The DTZ verdict uses the WDL bits shifted left by 16: 0x2 says that a verdict exists, 0x4
    // that it was good, 0x8 that it was bad. A failed DTZ check thus sets 0x20000 and 0x80000.
    EXPECT_EQ(flags(), base | 0x20000 | 0x80000);
    TB::updateChecksum("KRvK.rtbz", true);
    // A new verdict replaces the old one: the failed bit goes when the good bit comes, so the two
    // are never set together.
    EXPECT_EQ(flags(), base | 0x20000 | 0x40000);
    TB::updateChecksum("KRvK.rtbw", true);
    EXPECT_EQ(flags(), base | 0x20000 | 0x40000 | 0x2 | 0x4);
    TB::updateChecksum("KRvK.rtbw", false);
    EXPECT_EQ(flags(), base | 0x20000 | 0x40000 | 0x2 | 0x8);
    // A DTM verdict has no bits of its own and leaves the DTZ verdict alone.
    TB::updateChecksum("KRvK.rtbm", false);
    EXPECT_EQ(flags(), base | 0x20000 | 0x40000 | 0x2 | 0x8);
    // Unknown names and names without a dot change nothing.
    TB::updateChecksum("KRRvK.rtbw", false);
    TB::updateChecksum("KRvK", false);
    EXPECT_EQ(flags(), base | 0x20000 | 0x40000 | 0x2 | 0x8);

    // From here on the flags of the full name list are changed, not those of the census list used
    // above.
    syzygyAllVec_addFlagWithName("KRvK", SyzygySelected);
    int selected = 0;
    for (auto& i : syzygyAllVec) selected += (i.flags & SyzygySelected) != 0;
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(findInfo(syzygyAllVec, "KRvK")->flags & SyzygySelected);
    syzygyAllVec_addFlagWithName("KXvK", SyzygySelected);
    // Sets bit 0x20 in both halves of the flags, the low one and the one shifted by 16, on every
    // entry. The test then clears it everywhere in one call.
    syzygyAllVec_addFlag(0x200020);
    for (auto& i : syzygyAllVec) ASSERT_EQ(i.flags & 0x200020, 0x200020);
    syzygyAllVec_clearFlag(0x200020);
    syzygyAllVec_clearFlagWithName("KRvK", SyzygySelected);
    for (auto& i : syzygyAllVec) ASSERT_EQ(i.flags & 0x200030, 0);
}

TEST_F(SyzygyRegistry, RepeatedRegistrationKeepsOneEntry)
{
    QVG_REQUIRE_DATA("syzygy/KRvK.rtbw", krk);
    const std::string dir = qvgtest::dataPath("syzygy");
    TB::tb_init(dir);
    int pieceEntries = tbNumPiece, pawnEntries = tbNumPawn, wdl = numWdl, dtz = numDtz;
    syzygytest::TestPos p;
    // White has a king on square 0 and a rook on square 1, Black a king on square 36. Each piece
    // must be set both in its colour's bitboard and in that of its type.
    p.white = (1ULL << 0) | (1ULL << 1);
    p.kings = (1ULL << 0) | (1ULL << 36);
    p.black = 1ULL << 36;
    p.rooks = 1ULL << 1;
    unsigned before = probe(p);
    // 4 is the highest WDL value, a win for the side to move.
    ASSERT_EQ(before, 4u);
    // Registers a table without pawns and one with pawns by turns, as the two kinds have separate
    // counters. If a call added an entry instead of reusing the old one, the counts below would
    // grow by up to 1000.
    for (int i = 0; i < 2000; ++i) {
        SyzygyInfo info = TB::tbInit(i % 2 ? "KRvK" : "KPvKP");
        ASSERT_EQ(info.flags, SyzygyWdlPresent | SyzygyDtzPresent);
    }
    EXPECT_EQ(tbNumPiece, pieceEntries);
    EXPECT_EQ(tbNumPawn, pawnEntries);
    EXPECT_EQ(numWdl, wdl);
    EXPECT_EQ(numDtz, dtz);
    EXPECT_EQ(probe(p), before);
}

TEST_F(SyzygyRegistry, ChecksumsOfRealTables)
{
    QVG_REQUIRE_DATA("syzygy/KRvK.rtbw", krk);
    const std::string dir = qvgtest::dataPath("syzygy");
    int files = 0;
    for (const std::string& name : syzygytest::tablesIn(dir))
        for (const char* suffix : {".rtbw", ".rtbz"}) {
            // The result is 1 for a matching checksum, 0 for a mismatch and -1 for a file that
            // cannot be read; the checks further down cover the other two.
            EXPECT_EQ(syzygyVerifyFile(dir + "/" + name + suffix), 1) << name << suffix;
            ++files;
        }
    // Stands for at least 35 tables with both files, so a nearly empty data folder cannot pass
    // unnoticed.
    EXPECT_GE(files, 70);

    // One changed byte fails the check.
    std::string data = readAll(dir + "/KQvKR.rtbz");
    data[data.size() / 2] ^= 0x40;
    writeAll(tmp.file("KQvKR.rtbz"), data);
    EXPECT_EQ(syzygyVerifyFile(tmp.file("KQvKR.rtbz")), 0);
    EXPECT_EQ(syzygyVerifyFile(tmp.file("none.rtbz")), -1);

    // The software CRC-32C step against a bitwise CRC-32C, itself checked
    // against the standard check value of "123456789".
    auto bitwise = [](uint32_t crc, const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            crc ^= p[i];
            for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0x82F63B78u : crc >> 1;
        }
        return crc;
    };
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(bitwise(0xFFFFFFFFu, digits, 9) ^ 0xFFFFFFFFu, 0xE3069283u);
    std::mt19937_64 rng(7);
    for (int i = 0; i < 100; ++i) {
        uint64_t word = rng();
        uint32_t crc = uint32_t(rng());
        uint8_t bytes[8];
        // The step takes the low byte of the word first, so the bytes are laid out in that order
        // whatever the byte order of the machine.
        for (int k = 0; k < 8; ++k) bytes[k] = uint8_t(word >> (8 * k));
        ASSERT_EQ(_mm_crc32_u64(crc, word), bitwise(crc, bytes, 8));
    }
}

// A file the census found damaged answers no more probes, so no game is
// adjudicated from it; the other tables go on, and the file downloaded again
// is used again.
TEST_F(SyzygyRegistry, FileWithAFailedChecksumIsNoLongerProbed)
{
    QVG_REQUIRE_DATA("syzygy/KRvK.rtbw", krk);
    const std::string dir = qvgtest::dataPath("syzygy");
    for (const char* file : {"KRvK.rtbw", "KQvK.rtbw", "KQvK.rtbz"})
        writeAll(tmp.file(file), readAll(dir + "/" + file));
    const std::string good = readAll(dir + "/KRvK.rtbz");
    std::string damaged = good;
    // Flips one bit and keeps the length, so registration accepts the file and only the checksum
    // can reveal the damage.
    damaged[damaged.size() / 2] ^= 0x40;
    writeAll(tmp.file("KRvK.rtbz"), damaged);
    TB::tb_init(tmp.path());

    // Builds king and rook, or king and queen, against a lone king with White to move. The caller
    // must keep the heavy piece off squares 0 and 36, where the kings stand.
    auto root = [](uint64_t heavy, bool rook) {
        syzygytest::TestPos p;
        p.white = (1ULL << 0) | heavy;
        p.kings = (1ULL << 0) | (1ULL << 36);
        p.black = 1ULL << 36;
        (rook ? p.rooks : p.queens) = heavy;
        unsigned results[257];
        return TB::tb_probe_root_impl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns, 0,
                                      0, true, results);
    };
    // Both tables are probed before any verdict, so the refusal below has to reach a table that is
    // already in use. The values serve as the reference for the later probes.
    const unsigned krkWin = root(1ULL << 1, true), kqkWin = root(1ULL << 1, false);
    ASSERT_NE(krkWin, TB_RESULT_FAILED);
    ASSERT_NE(kqkWin, TB_RESULT_FAILED);

    ASSERT_EQ(syzygyVerifyFile(tmp.file("KRvK.rtbz")), 0);
    TB::updateChecksum("KRvK.rtbz", false);
    // A good verdict must leave its table answering; the queen probe below checks that.
    TB::updateChecksum("KQvK.rtbz", true);
    EXPECT_EQ(root(1ULL << 1, true), TB_RESULT_FAILED);
    // Another rook square, not probed before, shows that the whole table is refused and not just
    // one position.
    EXPECT_EQ(root(1ULL << 9, true), TB_RESULT_FAILED);
    EXPECT_EQ(root(1ULL << 1, false), kqkWin);

    writeAll(tmp.file("KRvK.rtbz"), good);
    // Registering the single endgame again picks up the replaced file. The flags are back to the
    // two presence bits, so the failed verdict no longer holds.
    ASSERT_EQ(TB::tbInit("KRvK").flags, SyzygyWdlPresent | SyzygyDtzPresent);
    EXPECT_EQ(root(1ULL << 1, true), krkWin);
}

// Hashing in pieces gives the value of hashing whole, for lengths around
// the 240-byte steps and the 40-byte tail (a short last step reaches back
// into the piece before) and for buffers of one step up to several; a read
// that fails and a buffer too small are refused.
TEST(CityHashPieces, EqualsTheWholeInputsHash)
{
    std::mt19937_64 rng(11);
    std::string input(240 * 9 + 100, '\0');
    for (char& c : input) c = char(rng());
    const size_t lengths[] = {0, 1, 39, 239, 240, 241, 279, 280, 281, 479, 480, 481, 519, 520, 521, 1000, 240 * 9 + 39, input.size()};
    // The smallest buffer allowed, then one byte short of room for a further 240-byte step, then
    // exactly one step more, then larger ones.
    const size_t buffers[] = {crc256PiecesMinBuffer, crc256PiecesMinBuffer + 239, crc256PiecesMinBuffer + 240, 64 + 240 * 4, 4096};
    for (size_t length : lengths) {
        uint64_t whole[4];
        CityHashCrc256(input.data(), length, whole);
        for (size_t bufferSize : buffers) {
            SCOPED_TRACE(testing::Message() << "length " << length << " buffer " << bufferSize);
            // Poisoned, so a step that reads outside the bytes handed over shows.
            std::vector<char> buffer(bufferSize, char(0xA5));
            uint64_t covered = 0;
            const PieceReader read = [&](char* out, uint64_t offset, size_t size) {
                // Reads must follow each other without gap or overlap. Together with the final
                // check that covered equals length, each input byte is fetched exactly once.
                // EXPECT is used because ASSERT returns without a value, which a lambda returning
                // bool does not allow.
                EXPECT_EQ(offset, covered);
                EXPECT_LE(out + size, buffer.data() + buffer.size());
                std::memcpy(out, input.data() + offset, size);
                covered += size;
                return true;
            };
            uint64_t pieces[4] = {0, 0, 0, 0};
            ASSERT_TRUE(CityHashCrc256Pieces(length, buffer.data(), buffer.size(), read, pieces));
            EXPECT_EQ(covered, length);
            EXPECT_EQ(std::vector<uint64_t>(pieces, pieces + 4), std::vector<uint64_t>(whole, whole + 4));
        }
    }

    std::vector<char> buffer(crc256PiecesMinBuffer);
    uint64_t result[4];
    int reads = 0;
    const PieceReader failSecond = [&](char* out, uint64_t offset, size_t size) {
        std::memcpy(out, input.data() + offset, size);
        // The first read succeeds and the second reports failure. The count of exactly 2 below
        // shows that hashing stops at the first failed read.
        return ++reads < 2;
    };
    EXPECT_FALSE(CityHashCrc256Pieces(1000, buffer.data(), buffer.size(), failSecond, result));
    EXPECT_EQ(reads, 2);
    // Reports success without writing anything, so a refusal can come only from the buffer being
    // one byte too small.
    const PieceReader never = [](char*, uint64_t, size_t) { return true; };
    EXPECT_FALSE(CityHashCrc256Pieces(1000, buffer.data(), crc256PiecesMinBuffer - 1, never, result));
}

// Damaged copies of real tables are refused with the table's message and
// never crash a probe.
class DamagedTables : public SyzygyRegistry {
protected:
    void copyTable(const std::string& name)
    {
        for (const char* s : {".rtbw", ".rtbz"}) writeAll(tmp.file(name + s), readAll(dir + "/" + name + s));
    }
    // Empty when the reference data is not there; the tests check this first and skip, since
    // copyTable would otherwise read from a wrong path.
    std::string dir = qvgtest::dataPath("syzygy");
};

syzygytest::TestPos krkPosition()
{
    syzygytest::TestPos p;
    p.white = (1ULL << 0) | (1ULL << 1);
    p.kings = (1ULL << 0) | (1ULL << 36);
    p.black = 1ULL << 36;
    p.rooks = 1ULL << 1;
    return p;
}

TEST_F(DamagedTables, WrongMagicIsCorruptedOnce)
{
    if (dir.empty()) GTEST_SKIP() << "reference data missing: syzygy";
    copyTable("KRvK");
    std::string data = readAll(tmp.file("KRvK.rtbw"));
    // Changes the first byte but not the size, so the table still registers, as numWdl shows. The
    // damage comes to light only when the first probe opens it.
    data[0] ^= 0xFF;
    writeAll(tmp.file("KRvK.rtbw"), data);
    TB::tb_init(tmp.path());
    ASSERT_EQ(numWdl, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(probe(krkPosition()), TB_RESULT_FAILED);
    // The second probe fails without a second message: the exact comparison below allows for one
    // report only, so the refusal has to be remembered.
    EXPECT_EQ(probe(krkPosition()), TB_RESULT_FAILED);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Corrupted table.\nTablebase file KRvK.rtbw cannot be used: it does not begin with the mark of its "
                   "kind of table.\n");
}

TEST_F(DamagedTables, TruncatedAndAlteredHeadersAreRefused)
{
    if (dir.empty()) GTEST_SKIP() << "reference data missing: syzygy";
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        // How stderr must begin. Empty means that the damage is caught by size at registration,
        // where the "Incomplete" line is expected instead.
        const char* message;
    };
    // The first cut roughly halves the file but keeps the size rule: 1040 bytes become 1040 / 128
    // * 64 + 16 = 528, which leaves 16 modulo 64, so only the contents can betray it. Cutting 10
    // bytes leaves 6 instead and fails at registration. The other cases alter header bytes and
    // keep the length.
    const std::vector<Case> cases = {
        {"cut to 16 more than a multiple of 64", [](std::string& d) { d.resize(d.size() / 128 * 64 + 16); },
         "Corrupted table.\n"},
        {"cut off the grid", [](std::string& d) { d.resize(d.size() - 10); }, ""},
        {"pawn flag set", [](std::string& d) { d[4] ^= 0x02; }, "Corrupted table.\n"},
        {"piece byte changed", [](std::string& d) { d[6] = char(0x77); }, "Corrupted table.\n"},
        {"order nibble out of range", [](std::string& d) { d[5] = char(0xEE); }, "Corrupted table.\n"},
        {"symbol lengths swapped", [](std::string& d) { std::swap(d[18], d[19]); }, "Corrupted table.\n"},
        {"block count huge", [](std::string& d) { d[14] = d[15] = d[16] = char(0x7F); }, "Corrupted table.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TB::tb_init("<empty>");
        // An unchanged folder list is not scanned again, so the remembered list is cleared along
        // with the tables before each case registers its own folder.
        syzygyPathString.clear();
        qvgtest::TempDir d;
        for (const char* s : {".rtbw", ".rtbz"}) writeAll(d.file(std::string("KQvKR") + s), readAll(dir + "/KQvKR" + s));
        std::string data = readAll(d.file("KQvKR.rtbw"));
        c.damage(data);
        writeAll(d.file("KQvKR.rtbw"), data);
        // Capturing starts before tb_init because a wrong size is reported there, while corrupt
        // contents are reported by the probe.
        testing::internal::CaptureStderr();
        TB::tb_init(d.path());
        syzygytest::TestPos p;
        p.white = (1ULL << 0) | (1ULL << 3);
        p.kings = (1ULL << 0) | (1ULL << 36);
        p.black = (1ULL << 36) | (1ULL << 50);
        p.queens = 1ULL << 3;
        p.rooks = 1ULL << 50;
        unsigned r = probe(p);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, TB_RESULT_FAILED);
        if (*c.message) {
            EXPECT_EQ(err.substr(0, std::strlen(c.message)), c.message);
            EXPECT_NE(err.find("Tablebase file KQvKR.rtbw cannot be used: "), std::string::npos) << err;
        } else {
            EXPECT_NE(err.find("Incomplete tablebase file KQvKR.rtbw"), std::string::npos) << err;
        }
    }
}

TEST_F(DamagedTables, RandomHeaderDamageNeverCrashes)
{
    if (dir.empty()) GTEST_SKIP() << "reference data missing: syzygy";
    // Seeded differently on every run, so repeated runs cover different damage and positions.
    std::mt19937_64 rng(std::random_device{}());
    std::vector<std::string> tables = {"KRvK", "KQvKR", "KPvKP", "KRPvK", "KBNvK"};
    std::vector<syzygytest::TestPos> positions;
    // Up to 40 positions for each of the five tables; a draw that yields no position is simply
    // left out.
    for (int i = 0; i < 200; ++i) {
        syzygytest::TestPos p;
        if (syzygytest::randomPosition(rng, tables[size_t(i) % tables.size()], &p)) positions.push_back(p);
    }
    for (int round = 0; round < 30; ++round) {
        TB::tb_init("<empty>");
        syzygyPathString.clear();
        qvgtest::TempDir d;
        for (const std::string& t : tables)
            for (const char* s : {".rtbw", ".rtbz"}) {
                std::string data = readAll(dir + "/" + t + s);
                size_t span = std::min<size_t>(data.size(), 160);
                // Overwrites up to three bytes at offsets from 4 to span - 1, at most 159. The
                // first four bytes stay as they are, since a changed mark would have the file
                // refused before the rest of the header is looked at.
                for (int k = 0; k < 3; ++k) data[4 + rng() % (span - 4)] = char(rng());
                writeAll(d.file(t + s), data);
            }
        testing::internal::CaptureStderr();
        TB::tb_init(d.path());
        for (auto& p : positions) {
            unsigned r = probe(p);
            // Damage may go unnoticed and change an answer, so the value is not compared with the
            // right one; it only has to be a WDL value or a failure.
            EXPECT_TRUE(r == TB_RESULT_FAILED || r <= 4);
            unsigned res[256];
            // The result is ignored on purpose: the root probe only has to return, and this also
            // takes it through the damaged DTZ files.
            TB::tb_probe_root_impl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns, 0,
                                   p.ep, p.turn, res);
        }
        testing::internal::GetCapturedStderr();
    }
}

}  // namespace

// A FIFO named like a table never blocks the registration and counts as missing.
TEST_F(SyzygyRegistry, FifoNamedLikeATableIsPassedOver)
{
    writeFile(tmp.file("KQvK.rtbw"), 80);
    // Opening a FIFO for reading normally waits until someone opens it for writing. No one does
    // here, so a scan that just opened the file would hang the test.
    ASSERT_EQ(::mkfifo(tmp.file("KRvK.rtbw").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(tmp.file("KQvK.rtbz").c_str(), 0600), 0);
    TB::tb_init(tmp.path());
    const SyzygyInfo* kqk = findInfo(syzygyInfoVec, "KQvK");
    ASSERT_NE(kqk, nullptr);
    // The regular WDL file still counts; only the FIFO in place of the DTZ file is left out.
    EXPECT_EQ(kqk->flags, SyzygyWdlPresent);
    const SyzygyInfo* krk = findInfo(syzygyAllVec, "KRvK");
    ASSERT_NE(krk, nullptr);
    EXPECT_EQ(krk->flags & SyzygyWdlPresent, 0);
}

// No folder set any more: the census of the last folders is gone with it,
// so nothing lists tables that are no longer registered.
TEST_F(SyzygyRegistry, NoFolderEmptiesTheCensus)
{
    writeFile(tmp.file("KQvK.rtbw"), 80);
    writeFile(tmp.file("KQvK.rtbz"), 80);
    TB::tb_init(tmp.path());
    // The census lists all five three-piece endgames although only KQvK has files.
    ASSERT_EQ(syzygyInfoVec.size(), 5u);
    for (const char* folders : {"", "<empty>"}) {
        // Registers the folder again, so that the second round also has something to lose.
        TB::tb_init(tmp.path());
        TB::tb_init(folders);
        EXPECT_TRUE(syzygyInfoVec.empty()) << folders;
        EXPECT_TRUE(syzygyPathVec.empty()) << folders;
        EXPECT_EQ(fileCnt, 0);
        EXPECT_EQ(missingCnt, 0);
        EXPECT_EQ(endgameCnt, 0);
        EXPECT_EQ(TB::TB_LARGEST, 0);
    }
}

namespace {

// Results of the three kinds of probe for one position. wdl and root are TB_RESULT_FAILED when the
// tables cannot answer; dtzRanked is 0 when the root moves could not be ranked by DTZ.
struct Answer {
    unsigned wdl, root;
    int dtzRanked;
};

Answer answerOf(const syzygytest::TestPos& p)
{
    Answer a;
    a.wdl = probe(p);
    // The null pointer means that no list of per-move results is wanted.
    a.root = TB::tb_probe_root_impl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                                    p.rule50, p.ep, p.turn, nullptr);
    auto moves = std::make_unique<TbRootMoves>();
    a.dtzRanked = TB::tb_probe_root_dtz(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights,
                                        p.pawns, p.rule50, 0, p.ep, p.turn, false, true, moves.get());
    return a;
}

}  // namespace

// Renamed tables, a table's own WDL file standing for its DTZ file, a set
// without the tables a capture leads to: every answer is the full set's
// answer or a failed probe, never another value.
TEST_F(DamagedTables, RenamedOrIncompleteSetsAnswerRightOrNotAtAll)
{
    if (dir.empty()) GTEST_SKIP() << "reference data missing: syzygy";
    using Files = std::vector<std::pair<std::string, std::string>>;   // copied from, as
    auto both = [](const std::string& from, const std::string& as) {
        return Files{{from + ".rtbw", as + ".rtbw"}, {from + ".rtbz", as + ".rtbz"}};
    };
    struct Case {
        const char* what;
        std::string material;
        Files files;
        // Whether at least one WDL probe must fail. False demands that all of them answer, which
        // holds where only the DTZ file is absent or cut.
        bool someUnknown;   // else every probe answers
        // Text that stderr must contain; empty demands that nothing at all is printed.
        const char* message;
        const char* halved = "";   // a file cut to half its size
    };
    // The first list is taken by value, so the additions go into a copy.
    auto with = [](Files a, const Files& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // A renamed table holds other material than its name says and must be refused by name. Tables
    // that are simply absent are no fault and stay silent. The halved case brings KQvK and KRvK
    // along because the captures in KQvKR lead there; with them every WDL probe can answer, and
    // only DTZ is refused.
    const std::vector<Case> cases = {
        {"KQvK named KRvK", "KRvK", both("KQvK", "KRvK"), true, "Tablebase file KRvK.rtbw cannot be used"},
        {"KPvK (pawns) named KNvK", "KNvK", both("KPvK", "KNvK"), true, "Tablebase file KNvK.rtbw cannot be used"},
        {"KRvKB named KRvKN", "KRvKN", both("KRvKB", "KRvKN"), true, "Tablebase file KRvKN.rtbw cannot be used"},
        {"KBvKP named KNvKP", "KNvKP", both("KBvKP", "KNvKP"), true, "Tablebase file KNvKP.rtbw cannot be used"},
        {"the WDL file as the DTZ file", "KRvK", {{"KRvK.rtbw", "KRvK.rtbw"}, {"KRvK.rtbw", "KRvK.rtbz"}}, true,
         "Tablebase file KRvK.rtbz cannot be used"},
        {"KQvKR without the tables its captures reach", "KQvKR", both("KQvKR", "KQvKR"), true, ""},
        {"KRPvK without its promotions and captures", "KRPvK", both("KRPvK", "KRPvK"), true, ""},
        {"no DTZ file", "KRvK", {{"KRvK.rtbw", "KRvK.rtbw"}}, false, ""},
        {"a DTZ file cut in half", "KQvKR",
         with(with(both("KQvKR", "KQvKR"), both("KQvK", "KQvK")), both("KRvK", "KRvK")), false,
         "Incomplete tablebase file KQvKR.rtbz", "KQvKR.rtbz"},
    };
    std::mt19937_64 rng(std::random_device{}());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only one set can be registered at a time, so all reference answers are collected from
        // the full set before the reduced one takes its place.
        TB::tb_init(dir);
        std::vector<syzygytest::TestPos> positions;
        std::vector<Answer> full;
        // At most 2000 draws for 100 positions, so a material that yields too few ends in the
        // assertion below and not in an endless loop.
        for (int i = 0; positions.size() < 100 && i < 2000; ++i) {
            syzygytest::TestPos p;
            if (!syzygytest::randomPosition(rng, c.material, &p)) continue;
            // About a third of the positions get a fifty-move counter from 0 to 100, which the
            // root and DTZ probes take into account.
            if (rng() % 3 == 0) p.rule50 = unsigned(rng() % 101);
            positions.push_back(p);
            full.push_back(answerOf(p));
        }
        ASSERT_EQ(positions.size(), 100u);

        qvgtest::TempDir d;
        // Copies under the new name, so a file's contents and its name can disagree.
        for (const auto& [from, as] : c.files) writeAll(d.file(as), readAll(dir + "/" + from));
        if (*c.halved) {
            // The whole file is in memory before writeAll truncates it, so reading and writing the
            // same path does not lose the data.
            const std::string data = readAll(d.file(c.halved));
            writeAll(d.file(c.halved), data.substr(0, data.size() / 2));
        }
        testing::internal::CaptureStderr();
        TB::tb_init(d.path());
        int unknown = 0, dtzRefused = 0;
        for (size_t i = 0; i < positions.size(); ++i) {
            const Answer a = answerOf(positions[i]);
            // A failed probe is a permitted answer and is only counted; any other value has to
            // equal that of the full set.
            if (a.wdl == TB_RESULT_FAILED) {
                ++unknown;
            } else {
                EXPECT_EQ(a.wdl, full[i].wdl) << syzygytest::fen(positions[i]);
            }
            if (a.root != TB_RESULT_FAILED) {
                EXPECT_EQ(a.root, full[i].root) << syzygytest::fen(positions[i]);
            }
            dtzRefused += a.dtzRanked == 0;
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(unknown > 0, c.someUnknown) << unknown;
        // Every case spoils or lacks something that DTZ ranking needs, so at least one position
        // must be refused even where all WDL probes answer.
        EXPECT_GT(dtzRefused, 0);
        if (*c.message) {
            EXPECT_NE(said.find(c.message), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
    }
}
