/*
 * Stores the node tree of a run on disk and reads it back, so that a stopped run can go on. A
 * store writes header and records to a scratch file beside the target and then puts it in the
 * target's place. A load checks the header, the file size and each record before it touches the
 * caller's data. The records are raw memory images, so a change to the layout of BNodes changes
 * the file format too.
 */
#include "booktools/computing/resumefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/base/durablefile.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "node records are written as they lie in memory");

namespace computedbook {

namespace {

// Fields are copied to fixed offsets, independent of the padding in RunHeader; getHeader() must
// use the same ones. The bytes from 12 on stay zero.
void putHeader(unsigned char* out, const RunHeader& h)
{
    std::memset(out, 0, headerSize);
    std::memcpy(out, &h.magic, 2);
    out[2] = h.method;
    out[3] = h.maxPly;
    std::memcpy(out + 4, &h.threshold, 4);
    std::memcpy(out + 8, &h.nodeCount, 4);
}

RunHeader getHeader(const unsigned char* in)
{
    RunHeader h;
    std::memcpy(&h.magic, in, 2);
    h.method = in[2];
    h.maxPly = in[3];
    std::memcpy(&h.threshold, in + 4, 4);
    std::memcpy(&h.nodeCount, in + 8, 4);
    return h;
}

bool isPromotion(int type)
{
    return type == 0 || (type >= 2 && type <= 5);
}

// An empty answer means that all records passed. Node 0 can only have the parent -1, and node 3
// may name -1 to 2. The tree code relies on this order, for the backward propagation as well as
// for the climb to the root.
std::string checkNodes(const std::vector<BNodes>& nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        const BNodes& n = nodes[i];
        const std::string at = "node " + std::to_string(i) + ": ";
        if (n.parent < -1 || n.parent >= static_cast<int64_t>(i)) return at + "its parent does not stand before it";
        if (n.from < 0 || n.from > 63 || n.dest < 0 || n.dest > 63) return at + "a square outside the board";
        if (!isPromotion(n.promotion)) return at + "an unknown promotion piece";
    }
    return std::string();
}

}  // namespace

std::string resumePath(const std::string& bookPath)
{
    return (bookPath.empty() ? std::string("tmpfile") : bookPath) + ".tmp";
}

bool storeTree(const std::string& path, RunHeader header, const std::vector<BNodes>& nodes)
{
    // The header is a copy, so the caller's count stays as it was.
    header.nodeCount = static_cast<int32_t>(nodes.size());
    unsigned char head[headerSize];
    putHeader(head, header);

    // A new file, then one rename: a crash in the middle of the write
    // leaves the last stored tree whole.
    std::string scratch = path + ".XXXXXX";
    // mkstemp() replaces the six X in place, so scratch then holds the real name. The file lies in
    // the target's directory, which keeps the later rename within one file system. It is created
    // readable by its owner only, hence the change of mode.
    const int fd = ::mkstemp(&scratch[0]);
    if (fd < 0) return false;
    ::fchmod(fd, 0644);
    // From here on the stream owns the descriptor and fclose() closes it; only when fdopen() fails
    // must it be closed by hand.
    FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        std::remove(scratch.c_str());
        return false;
    }
    bool ok = std::fwrite(head, headerSize, 1, f) == 1;
    if (ok && !nodes.empty()) ok = std::fwrite(nodes.data(), sizeof(BNodes), nodes.size(), f) == nodes.size();
    // The call stands left of ok so that flush and close run even after a failed write. Buffered
    // data may meet a full disk only here, so both results count.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = quorvel::replaceFileDurably(scratch, path);
    if (!ok) std::remove(scratch.c_str());
    return ok;
}

LoadResult loadTree(const std::string& path, RunHeader& header, std::vector<BNodes>& nodes, std::string& why)
{
    why.clear();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return LoadResult::missing;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return LoadResult::missing;
    // Closes the file on each of the returns below.
    struct Closer {
        FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};

    unsigned char head[headerSize];
    if (std::fread(head, headerSize, 1, f) != 1) {
        why = "shorter than its header";
        return LoadResult::damaged;
    }
    const RunHeader h = getHeader(head);
    if (h.magic != fileMagic) {
        why = "not a resume file";
        return LoadResult::damaged;
    }
    // Checked before the count is multiplied and cast to an unsigned size.
    if (h.nodeCount <= 0) {
        why = "it holds no node";
        return LoadResult::damaged;
    }
    // The size must match before anything is allocated from the count.
    if (static_cast<int64_t>(st.st_size) != headerSize + int64_t(sizeof(BNodes)) * h.nodeCount) {
        why = "its size does not match its node count";
        return LoadResult::damaged;
    }
    if (h.method != methodForward && h.method != methodFullTree) {
        why = "an unknown method";
        return LoadResult::damaged;
    }
    if (h.maxPly < 1 || h.maxPly > maxPlyLimit) {
        why = "a maximum ply outside 1 to 99";
        return LoadResult::damaged;
    }
    // Filled apart from the caller's vector, which stays untouched on any failure below.
    std::vector<BNodes> read;
    try {
        read.resize(static_cast<size_t>(h.nodeCount));
    } catch (const std::bad_alloc&) {
        why = "not enough memory for its nodes";
        return LoadResult::damaged;
    }
    // The file can still have shrunk since its size was taken.
    if (std::fread(read.data(), sizeof(BNodes), read.size(), f) != read.size()) {
        why = "shorter than its node count";
        return LoadResult::damaged;
    }
    why = checkNodes(read);
    if (!why.empty()) return LoadResult::damaged;
    // The node in flight when the run stopped is evaluated again.
    for (BNodes& n : read) {
        if ((n.flags & flagRequested) && !(n.flags & flagScored)) n.flags &= uint8_t(~flagRequested);
    }
    header = h;
    // The caller's former nodes move into read and are freed on return.
    nodes.swap(read);
    return LoadResult::loaded;
}

}  // namespace computedbook
