// The table registry: every Syzygy table name with the state of its files,
// the folders, the counters, and the registration of tables with the prober.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <new>

#include "book/syzygy/syzygyinternal.h"
#include "core/report/report.h"

namespace Tablebase {

// syzygyAllVec and syzygyInfoVec hold separate copies of the records, so a flag changed in one
// does not show in the other. tbInitAll trims syzygyInfoVec to the piece counts actually
// registered, while syzygyAllVec keeps a record for each name, found or not.
std::vector<SyzygyInfo> syzygyAllVec;
std::vector<SyzygyInfo> syzygyInfoVec;
std::vector<std::string> syzygyPathVec;
std::string syzygyPathString;
int32_t numWdl = 0, numDtm = 0, numDtz = 0;
int32_t tbNumPiece = 0, tbNumPawn = 0;
int32_t TB_MaxCardinality = 0, TB_MaxCardinalityDTM = 0;
// fileCnt and missingCnt count WDL and DTZ files, two per table; DTM files enter neither.
int32_t endgameCnt = 0, fileCnt = 0, missingCnt = 0;

// The function-local static is built on first use, so the mutex is ready even for a caller that
// runs during static initialisation.
std::shared_mutex& syzygyRegistryMutex()
{
    static std::shared_mutex m;
    return m;
}

using namespace detail;

namespace {

// This array and kPresentBit are both indexed by the file type (kWdl, kDtm, kDtz), so the order of
// the two must change together.
const char* const kSuffix[3] = {".rtbw", ".rtbm", ".rtbz"};
const int kPresentBit[3] = {SyzygyWdlPresent, SyzygyDtmPresent, SyzygyDtzPresent};

// Every table name of three to seven pieces, in the registry's fixed order.
const std::vector<std::string>& tableNames()
{
    // Built once, on the first call. Within one side the indexes never decrease, so each set of
    // pieces is spelt one way only: s({0, 4}, {1}) gives "KQPvKR", and "KPQvKR" never arises.
    static const std::vector<std::string> names = [] {
        const char L[] = "QRBNP";
        std::vector<std::string> v;
        auto s = [&](std::initializer_list<int> a, std::initializer_list<int> b) {
            std::string n = "K";
            for (int x : a) n += L[x];
            n += "vK";
            for (int x : b) n += L[x];
            v.push_back(n);
        };
        for (int i = 0; i < 5; ++i) s({i}, {});
        for (int i = 0; i < 5; ++i)
            for (int j = i; j < 5; ++j) s({i}, {j});
        for (int i = 0; i < 5; ++i)
            for (int j = i; j < 5; ++j) s({i, j}, {});
        for (int i = 0; i < 5; ++i)
            for (int j = i; j < 5; ++j)
                for (int k = 0; k < 5; ++k) s({i, j}, {k});
        for (int i = 0; i < 5; ++i)
            for (int j = i; j < 5; ++j)
                for (int k = j; k < 5; ++k) s({i, j, k}, {});
        for (int i = 0; i < 5; ++i)
            for (int j = i; j < 5; ++j) {
                // With two pieces a side, the second pair starts at the first pair, which leaves
                // out colour-mirrored duplicates: KQQvKQR is listed, KQRvKQQ is not.
                for (int k = i; k < 5; ++k)
                    for (int l = (k == i ? j : k); l < 5; ++l) s({i, j}, {k, l});
                for (int k = j; k < 5; ++k) {
                    for (int l = 0; l < 5; ++l) s({i, j, k}, {l});
                    for (int l = k; l < 5; ++l) s({i, j, k, l}, {});
                }
            }
        for (int i = 0; i < 5; ++i)
            for (int j = i; j < 5; ++j)
                for (int k = j; k < 5; ++k)
                    for (int l = k; l < 5; ++l)
                        for (int m = l; m < 5; ++m) s({i, j, k, l, m}, {});
        for (int i = 0; i < 5; ++i)
            for (int j = i; j < 5; ++j)
                for (int k = j; k < 5; ++k)
                    for (int l = k; l < 5; ++l)
                        for (int m = 0; m < 5; ++m) s({i, j, k, l}, {m});
        for (int i = 0; i < 5; ++i)
            for (int j = i; j < 5; ++j)
                for (int k = j; k < 5; ++k)
                    for (int l = 0; l < 5; ++l)
                        for (int m = l; m < 5; ++m) s({i, j, k}, {l, m});
        return v;
    }();
    return names;
}

// Size of the first regular file of that name that opens in the folders;
// -1 when none does. Opening never waits: a FIFO or device of that name is
// passed over.
int64_t fileSize(const std::string& name, int type)
{
    for (const std::string& folder : syzygyPathVec) {
        std::string path = folder + "/" + name + kSuffix[type];
        struct stat st;
        // Checked before opening, so that something other than a regular file is not even opened.
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // The path may have been replaced since the first check, so the open descriptor is
        // examined again. This also refreshes st, and the size returned belongs to the file that
        // was opened.
        bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        ::close(fd);
        if (regular) return int64_t(st.st_size);
    }
    return -1;
}

// Tests one file kind of a table; sets its bit and the size when complete.
bool testFile(SyzygyInfo& info, int type)
{
    int64_t size = fileSize(info.name, type);
    if (size < 0) return false;
    // A complete file is a multiple of 64 bytes plus a 16-byte checksum: 80 bytes passes (80 % 64
    // = 16), while 64 or 100 is reported as incomplete.
    if (size % 64 != 16) {
        quorvel::report(quorvel::ReportKind::error, "Incomplete tablebase file " + info.name + kSuffix[type]);
        return false;
    }
    info.flags |= kPresentBit[type];
    info.size = size;
    return true;
}

// Walks only the slots in use, so it has to run before tbNumPiece and tbNumPawn are zeroed. While
// the arrays are still null both counts are 0 and nothing is touched.
void releaseAll()
{
    for (int i = 0; i < tbNumPiece; ++i) releaseEntry(pieceEntries[i]);
    for (int i = 0; i < tbNumPawn; ++i) releaseEntry(pawnEntries[i]);
}

// Relaxed stores are enough because the callers hold the RegistryLock, which keeps probes out.
void clearHash()
{
    for (HashEntry& h : tbHash) {
        h.key = 0;
        h.ptr.store(nullptr, std::memory_order_relaxed);
    }
}

// Each array is allocated only if it is null, so a retry after a failure keeps the one that
// succeeded. The arrays have a fixed size and do not move, which keeps the entry pointers in
// tbHash valid until tb_free.
bool allocateEntries()
{
    if (pieceEntries && pawnEntries) return true;
    try {
        if (!pieceEntries) pieceEntries = new BaseEntry[kPieceEntries];
        if (!pawnEntries) pawnEntries = new BaseEntry[kPawnEntries];
    } catch (const std::bad_alloc&) {
        quorvel::report(quorvel::ReportKind::systemError, "Out of memory.");
        return false;
    }
    return true;
}

// Matching either key makes a name and its colour mirror, such as KQvKR and KRvKQ, find the same
// entry. Tables with pawns live in their own array, so the pawns argument must agree with the one
// used at registration.
BaseEntry* findEntry(uint64_t key, uint64_t key2, bool pawns)
{
    BaseEntry* list = pawns ? pawnEntries : pieceEntries;
    int used = pawns ? tbNumPawn : tbNumPiece;
    for (int i = 0; i < used; ++i)
        if (list[i].key == key || list[i].key == key2) return &list[i];
    return nullptr;
}

// Counts every character but the 'v', kings included: "KQvKR" gives 4.
int pieceCount(const std::string& name)
{
    int n = 0;
    for (char c : name)
        if (c != 'v') ++n;
    return n;
}

// The piece counts of a table name (counts[side][type], kings left out) and
// its number of pieces, kings included.
int tableCounts(const std::string& name, int counts[2][6])
{
    // The 'v' moves counting to the second side. "KRPvKN" returns 5, with one rook and one pawn in
    // counts[0] and one knight in counts[1]; unknown characters are skipped.
    int total = 0, side = 0;
    for (char c : name) {
        int type = 0;
        switch (c) {
        case 'v': side = 1; continue;
        case 'P': type = PAWN; break;
        case 'N': type = KNIGHT; break;
        case 'B': type = BISHOP; break;
        case 'R': type = ROOK; break;
        case 'Q': type = QUEEN; break;
        case 'K': type = KING; break;
        default: continue;
        }
        ++total;
        if (type != KING) counts[side][type]++;
    }
    return total;
}

// The caller must hold the RegistryLock. A table is registered only if its WDL file is complete;
// otherwise the record comes back with no flags and the other two kinds are not looked at.
SyzygyInfo tbInitLocked(const std::string& name)
{
    SyzygyInfo info;
    info.name = name;
    if (!testFile(info, kWdl)) return info;

    int counts[2][6] = {};
    const int total = tableCounts(name, counts);
    if (total > kMaxPieces || total < 2) return info;
    // The same material with colours exchanged gives the second key. Both keys are equal for a
    // balanced table such as KQvKQ, which is then marked symmetric.
    int swapped[2][6];
    for (int t = 0; t < 6; ++t) {
        swapped[0][t] = counts[1][t];
        swapped[1][t] = counts[0][t];
    }
    uint64_t key = materialKey(counts);
    uint64_t key2 = materialKey(swapped);
    bool hasPawns = counts[0][PAWN] + counts[1][PAWN] > 0;

    bool hasDtm = testFile(info, kDtm);
    bool hasDtz = testFile(info, kDtz);

    if (!allocateEntries()) return info;
    // A table registered before (a download finished again) keeps its entry:
    // its files are released so the new ones map afresh.
    BaseEntry* be = findEntry(key, key2, hasPawns);
    bool fresh = be == nullptr;
    if (fresh) {
        int& used = hasPawns ? tbNumPawn : tbNumPiece;
        if (used >= (hasPawns ? kPawnEntries : kPieceEntries)) return info;
        be = &(hasPawns ? pawnEntries : pieceEntries)[used++];
        releaseEntry(*be);
    } else {
        // The old contribution is taken out of the counters before the new one is added below, so
        // registering a table twice counts it once. hasDtm and hasDtz must be read here, before
        // they are overwritten.
        releaseEntry(*be);
        numDtm -= be->hasDtm;
        numDtz -= be->hasDtz;
        --numWdl;
    }
    be->key = key;
    be->key2 = key2;
    be->hasPawns = hasPawns;
    be->symmetric = key == key2;
    be->num = uint8_t(total);
    be->hasDtm = hasDtm;
    be->hasDtz = hasDtz;
    ++numWdl;
    numDtm += hasDtm;
    numDtz += hasDtz;
    if (total > TB_MaxCardinality) TB_MaxCardinality = total;
    if (hasDtm && total > TB_MaxCardinalityDTM) TB_MaxCardinalityDTM = total;

    be->dtmLossOnly = false;
    be->dtmSwitched = false;
    if (!hasPawns) {
        // Adds one for each piece type a side has exactly once. KQvK reaches 3 and gets no kkEnc;
        // KRRvK stays at 2, the kings alone, and gets it.
        int unique = 2;  // the kings
        for (int c = 0; c < 2; ++c)
            for (int t = PAWN; t <= QUEEN; ++t) unique += counts[c][t] == 1;
        be->kkEnc = unique == 2;
        be->pawns[0] = be->pawns[1] = 0;
    } else {
        be->kkEnc = false;
        be->pawns[0] = uint8_t(counts[0][PAWN]);
        be->pawns[1] = uint8_t(counts[1][PAWN]);
        // pawns[0] takes the smaller non-zero pawn count. KPPvKP has counts 2 and 1 and is stored
        // as 1, 2; KPPvK stays 2, 0, because a side without pawns must not come first.
        if (counts[1][PAWN] > 0 && (counts[0][PAWN] == 0 || counts[1][PAWN] < counts[0][PAWN])) {
            be->pawns[0] = uint8_t(counts[1][PAWN]);
            be->pawns[1] = uint8_t(counts[0][PAWN]);
        }
    }
    hashAdd(be, key);
    // Material seen from either colour has to reach this entry; a symmetric table has a single key
    // and is added once.
    if (key2 != key) hashAdd(be, key2);
    return info;
}

// The record is appended even when no file was found; flags of 0 then mark the table as missing
// for the count in tbInitAll.
void initTbLocked(const std::string& name)
{
    SyzygyInfo info = tbInitLocked(name);
    syzygyInfoVec.push_back(info);
    syzygyAllVec.push_back(info);
}

// A file whose checksum failed answers no more probes: its table would give
// wrong results. Probes are held off by the caller's lock; the mapping stays
// until the table is registered again (a new download) or released.
void refuseDamagedFile(const std::string& name, int type)
{
    int counts[2][6] = {};
    if (tableCounts(name, counts) < 2 || !pieceEntries || !pawnEntries) return;
    int swapped[2][6];
    for (int t = 0; t < 6; ++t) {
        swapped[0][t] = counts[1][t];
        swapped[1][t] = counts[0][t];
    }
    // Null when the table was never registered, in which case there is nothing to refuse.
    BaseEntry* be = findEntry(materialKey(counts), materialKey(swapped), counts[0][PAWN] + counts[1][PAWN] > 0);
    if (!be) return;
    // broken is set before ready is cleared with release order, so a thread that sees the cleared
    // ready through an acquire load also sees broken.
    be->broken[type].store(true, std::memory_order_relaxed);
    be->ready[type].store(false, std::memory_order_release);
}

// The slot counts stay as they are, so that a later releaseAll still reaches the entries.
void resetProber()
{
    releaseAll();
    syzygyPathString.clear();
    numWdl = numDtm = numDtz = 0;
    TB_MaxCardinality = TB_MaxCardinalityDTM = 0;
    SyzygyTablebase::TB_LARGEST = 0;
}

// Returns true on every path, even when memory runs out; TB_LARGEST being 0 is what tells that no
// table can be used. The caller must hold the RegistryLock.
bool tbInitAll(const std::string& folders)
{
    // An unchanged folder string does no work, so files added to the same folders are not noticed
    // here; tbInit registers them one by one.
    if (folders == syzygyPathString) return true;
    initTables();
    if (!syzygyPathString.empty()) resetProber();
    if (folders.empty() || folders == "<empty>") {
        // No folder, no tables: the census of the last folders goes too.
        syzygyInfoVec.clear();
        syzygyPathVec.clear();
        endgameCnt = fileCnt = missingCnt = 0;
        return true;
    }

    syzygyInfoVec.clear();
    syzygyAllVec.clear();
    endgameCnt = fileCnt = missingCnt = 0;
    syzygyPathString = folders;
    syzygyPathVec = splitString(folders, ':');

    // Entries are reused from the start: release what a direct tbInit may
    // have registered since.
    releaseAll();
    // Zeroed only after releaseAll, which depends on these counts. The hash must be emptied too:
    // slots are filled again from 0, and an old pointer would lead to a different table.
    tbNumPawn = tbNumPiece = 0;
    TB_MaxCardinality = TB_MaxCardinalityDTM = 0;
    SyzygyTablebase::TB_LARGEST = 0;
    clearHash();
    if (!allocateEntries()) return true;

    for (const std::string& name : tableNames()) initTbLocked(name);

    int largest = std::max(TB_MaxCardinality, TB_MaxCardinalityDTM);
    SyzygyTablebase::TB_LARGEST = largest;
    if (largest == 0) {
        syzygyInfoVec.clear();
        return true;
    }
    // Runs backwards so that erasing a record does not shift those still to be visited.
    for (size_t i = syzygyInfoVec.size(); i-- > 0;) {
        const SyzygyInfo& info = syzygyInfoVec[i];
        // Tables larger than any registered one are dropped instead of counted as missing: with
        // five pieces as the largest, six- and seven-piece names leave this list.
        if (pieceCount(info.name) > largest) {
            syzygyInfoVec.erase(syzygyInfoVec.begin() + long(i));
            continue;
        }
        if (info.flags == 0) {
            missingCnt += 2;
            continue;
        }
        // A table with WDL but no DTZ adds one to fileCnt and one to missingCnt.
        ++endgameCnt;
        (info.flags & SyzygyWdlPresent ? fileCnt : missingCnt)++;
        (info.flags & SyzygyDtzPresent ? fileCnt : missingCnt)++;
    }
    return true;
}

// Holds both the registry lists' lock and the prober's registration lock.
struct RegistryLock {
    // Members are constructed in this order and released in reverse. Every registration takes the
    // two locks the same way round, so two of them cannot deadlock.
    std::unique_lock<std::shared_mutex> lists{syzygyRegistryMutex()};
    RegistryWriteGuard prober;
};

}  // namespace

std::vector<std::string> splitString(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : text) {
        if (c == separator) {
            // Empty pieces are dropped: ":/a::/b:" split at ':' gives "/a" and "/b". The last
            // piece has no separator after it and is added after the loop.
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

bool SyzygyTablebase::tb_init(const std::string& folders)
{
    RegistryLock lock;
    return tbInitAll(folders);
}

// Searches the folders of the last tb_init and leaves the lists alone. TB_LARGEST is only ever
// raised here, so a larger table becomes usable at once and a smaller one changes nothing.
SyzygyInfo SyzygyTablebase::tbInit(const std::string& name)
{
    initTables();
    RegistryLock lock;
    SyzygyInfo info = tbInitLocked(name);
    int largest = std::max(TB_MaxCardinality, TB_MaxCardinalityDTM);
    if (largest > TB_LARGEST) TB_LARGEST = largest;
    return info;
}

void SyzygyTablebase::init_tb(const std::string& name)
{
    initTables();
    RegistryLock lock;
    initTbLocked(name);
}

void SyzygyTablebase::updateChecksum(const std::string& fileName, bool matched)
{
    // "KQvK.rtbw" splits into "KQvK" and ".rtbw". The name must come without a folder, or it
    // matches no record.
    size_t dot = fileName.find('.');
    if (dot == std::string::npos) return;
    std::string name = fileName.substr(0, dot);
    std::string suffix = fileName.substr(dot);
    // Verdict bits exist for the WDL and DTZ files only.
    int shift;
    if (suffix == ".rtbw")
        shift = 0;
    else if (suffix == ".rtbz")
        shift = 16;
    else
        return;
    RegistryLock lock;
    for (SyzygyInfo& info : syzygyInfoVec) {
        if (info.name != name) continue;
        // Clears the tested, matched and failed bits, then sets tested with one verdict: 0x6 is
        // tested and matched, 0xA tested and failed. Shifted by 16, the same patterns land on the
        // DTZ bits.
        info.flags = (info.flags & ~(0xE << shift)) | ((matched ? 0x6 : 0xA) << shift);
        if (!matched) refuseDamagedFile(name, shift == 0 ? kWdl : kDtz);
        return;
    }
}

std::string SyzygyTablebase::toString()
{
    std::shared_lock<std::shared_mutex> lock(syzygyRegistryMutex());
    return "Syzygy endgames: " + std::to_string(numWdl) + ", pieces: " + std::to_string(TB_LARGEST.load()) +
           ", missing: " + std::to_string(missingCnt) + "; ";
}

void SyzygyTablebase::tb_free()
{
    RegistryLock lock;
    // Calls tbInitAll and not tb_init because the lock is already held and is not recursive. With
    // no folders set it returns at once, so the steps below must still release tables registered
    // directly.
    tbInitAll("");
    releaseAll();
    tbNumPiece = tbNumPawn = 0;
    // Emptied before the arrays are deleted, or its slots would point at freed entries.
    clearHash();
    delete[] pieceEntries;
    delete[] pawnEntries;
    pieceEntries = pawnEntries = nullptr;
}

void syzygyAllVec_addFlag(int mask)
{
    // Only the lists' mutex is needed: the records change, the prober's entries do not.
    std::unique_lock<std::shared_mutex> lock(syzygyRegistryMutex());
    for (SyzygyInfo& info : syzygyAllVec) info.flags |= mask;
}

void syzygyAllVec_clearFlag(int mask)
{
    std::unique_lock<std::shared_mutex> lock(syzygyRegistryMutex());
    for (SyzygyInfo& info : syzygyAllVec) info.flags &= ~mask;
}

// Changes the first record of that name and stops; an unknown name changes nothing.
void syzygyAllVec_addFlagWithName(const std::string& name, int mask)
{
    std::unique_lock<std::shared_mutex> lock(syzygyRegistryMutex());
    for (SyzygyInfo& info : syzygyAllVec)
        if (info.name == name) {
            info.flags |= mask;
            return;
        }
}

void syzygyAllVec_clearFlagWithName(const std::string& name, int mask)
{
    std::unique_lock<std::shared_mutex> lock(syzygyRegistryMutex());
    for (SyzygyInfo& info : syzygyAllVec)
        if (info.name == name) {
            info.flags &= ~mask;
            return;
        }
}

}  // namespace Tablebase
