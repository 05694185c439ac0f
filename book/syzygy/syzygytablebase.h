#pragma once
// Syzygy endgame tablebase prober and its table registry.
//
// Squares are numbered a1 = 0 .. h8 = 63 (bit n of a bitboard = square n).
// Probes may run on any number of threads; registration (tb_init, tbInit,
// tb_free) waits for running probes and blocks new ones meanwhile.
#include <atomic>
#include <cstdint>
#include <shared_mutex>
#include <string>
#include <vector>

namespace Tablebase {

// The position handed to every probe.
struct Pos {
    uint64_t white = 0;
    uint64_t black = 0;
    uint64_t kings = 0;
    uint64_t queens = 0;
    uint64_t rooks = 0;
    uint64_t bishops = 0;
    uint64_t knights = 0;
    uint64_t pawns = 0;
    uint8_t rule50 = 0;  // plies since the last capture or pawn move
    uint8_t ep = 0;      // en-passant square, 0 = none
    bool turn = true;    // true = white to move
};

// One ranked root move.  `move` and `line` hold moves with the destination
// in bits 0-5, the from-square in bits 6-11 and the promotion piece in bits
// 12-14 as a piece type: 2 knight, 3 bishop, 4 rook, 5 queen (0 none).
struct TbRootMove {
    uint16_t move = 0;
    uint16_t line[256];
    uint32_t lineLength = 0;
    int32_t score = 0;
    int32_t rank = 0;
};

struct TbRootMoves {
    uint32_t count = 0;
    TbRootMove entries[193];
};

// Registry record of one table name.
struct SyzygyInfo {
    std::string name;
    int32_t flags = 0;
    int64_t size = 0;
};

// Flag bits of SyzygyInfo::flags.
enum SyzygyFlag : int32_t {
    SyzygyWdlPresent = 0x1,
    SyzygyWdlTested = 0x2,
    SyzygyWdlMatched = 0x4,
    SyzygyWdlFailed = 0x8,
    SyzygySelected = 0x10,
    SyzygyWdlDownloading = 0x20,
    SyzygyDtmPresent = 0x100,
    SyzygyDtzPresent = 0x10000,
    SyzygyDtzTested = 0x20000,
    SyzygyDtzMatched = 0x40000,
    SyzygyDtzFailed = 0x80000,
    SyzygyDtzDownloading = 0x200000,
};

// Root result code of tb_probe_root_impl (promotion field: 1 queen, 2 rook,
// 3 bishop, 4 knight).
constexpr unsigned TB_RESULT_FAILED = 0xFFFFFFFFu;
constexpr unsigned TB_RESULT_CHECKMATE = 4;
constexpr unsigned TB_RESULT_STALEMATE = 2;
inline unsigned tbResultWdl(unsigned r) { return r & 0xF; }
inline unsigned tbResultTo(unsigned r) { return (r >> 4) & 0x3F; }
inline unsigned tbResultFrom(unsigned r) { return (r >> 10) & 0x3F; }
inline unsigned tbResultPromotes(unsigned r) { return (r >> 16) & 0x7; }
inline unsigned tbResultEp(unsigned r) { return (r >> 19) & 0x1; }
inline unsigned tbResultDtz(unsigned r) { return (r >> 20) & 0xFFF; }

class SyzygyTablebase {
public:
    // Largest piece count of the registered tables; 0 = no tablebase.
    static std::atomic<int32_t> TB_LARGEST;

    // Probes.
    static unsigned tb_probe_wdl_impl(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens,
                                      uint64_t rooks, uint64_t bishops, uint64_t knights, uint64_t pawns,
                                      unsigned ep, bool turn);
    static unsigned tb_probe_root_impl(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens,
                                       uint64_t rooks, uint64_t bishops, uint64_t knights, uint64_t pawns,
                                       unsigned rule50, unsigned ep, bool turn, unsigned* results);
    static int tb_probe_root_dtz(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens,
                                 uint64_t rooks, uint64_t bishops, uint64_t knights, uint64_t pawns,
                                 unsigned rule50, unsigned castling, unsigned ep, bool turn,
                                 bool hasRepeated, bool useRule50, TbRootMoves* results);
    static int tb_probe_root_wdl(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens,
                                 uint64_t rooks, uint64_t bishops, uint64_t knights, uint64_t pawns,
                                 unsigned rule50, unsigned castling, unsigned ep, bool turn,
                                 bool useRule50, TbRootMoves* results);

    // Distance-to-mate probes (.rtbm files).
    static int TB_probe_dtm(const Pos* pos, int wdl, int* success);
    static int root_probe_dtm(const Pos* pos, TbRootMoves* rootMoves);
    static void tb_expand_mate(Pos* pos, TbRootMove* rootMove, int moveScore, unsigned maxPieces);

    // Registry.
    static bool tb_init(const std::string& folders);
    static SyzygyInfo tbInit(const std::string& name);
    static void init_tb(const std::string& name);
    static void updateChecksum(const std::string& fileName, bool matched);
    static std::string toString();
    static void tb_free();

    // Bitboards.
    static unsigned tb_pop_count(uint64_t b);
    static unsigned tb_lsb(uint64_t b);
    static uint64_t tb_pop_lsb(uint64_t b);
    static uint64_t tb_king_attacks(unsigned sq);
    static uint64_t tb_knight_attacks(unsigned sq);
    static uint64_t tb_rook_attacks(unsigned sq, uint64_t occupied);
    static uint64_t tb_bishop_attacks(unsigned sq, uint64_t occupied);
    static uint64_t tb_queen_attacks(unsigned sq, uint64_t occupied);
    static uint64_t tb_pawn_attacks(unsigned sq, bool colour);
};

// Registry lists and counters.  Writers hold syzygyRegistryMutex exclusively;
// a view that reads them from another thread takes it shared.
extern std::vector<SyzygyInfo> syzygyAllVec;
extern std::vector<SyzygyInfo> syzygyInfoVec;
extern std::vector<std::string> syzygyPathVec;
extern std::string syzygyPathString;
extern int32_t numWdl, numDtm, numDtz;
extern int32_t tbNumPiece, tbNumPawn;
extern int32_t TB_MaxCardinality, TB_MaxCardinalityDTM;
extern int32_t endgameCnt, fileCnt, missingCnt;
std::shared_mutex& syzygyRegistryMutex();

void syzygyAllVec_addFlag(int mask);
void syzygyAllVec_clearFlag(int mask);
void syzygyAllVec_addFlagWithName(const std::string& name, int mask);
void syzygyAllVec_clearFlagWithName(const std::string& name, int mask);

// The non-empty pieces of text between separators, in order.
std::vector<std::string> splitString(const std::string& text, char separator);

}  // namespace Tablebase
