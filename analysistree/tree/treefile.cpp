// The tree file: a streaming reader of any valid JSON of its form and a
// compact writer of a flat snapshot.  A DOM of a million nodes would take
// gigabytes; this reader keeps only the nodes.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <ostream>

#include <sys/stat.h>

#include "analysistree/tree/loadwalks.h"
#include "analysistree/tree/treebasic.h"
#include "analysistree/tree/treerecord.h"
#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "core/report/report.h"

namespace dpa {

namespace {

// Pulls bytes from a file through a fixed buffer.
class TreeFileInput {
public:
    explicit TreeFileInput(const std::string& path) : file(std::fopen(path.c_str(), "rb")) {}
    ~TreeFileInput()
    {
        if (file) std::fclose(file);
    }
    bool isOpen() const { return file != nullptr; }

    // Returns the next byte as 0 to 255 without consuming it, or -1 when nothing is left. The cast
    // keeps a byte 0xFF from looking like the end.
    int peek()
    {
        // The buffer is refilled just when it is used up, so a byte that was peeked at stays in
        // place until get takes it.
        if (pos == len && !fill()) return -1;
        return static_cast<unsigned char>(buffer[pos]);
    }
    int get()
    {
        const int c = peek();
        if (c >= 0) ++pos;
        return c;
    }
    // Skips the four characters JSON allows as white space and leaves the one after them unread.
    int peekNonBlank()
    {
        for (;;) {
            const int c = peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                // Can step on directly, because peek has just made sure that a byte is there.
                ++pos;
                continue;
            }
            return c;
        }
    }

private:
    // A read of zero bytes leaves pos and len both at 0, so a later peek asks the file again and
    // gives -1 once more.
    bool fill()
    {
        if (!file) return false;
        len = std::fread(buffer, 1, sizeof(buffer), file);
        pos = 0;
        return len > 0;
    }

    std::FILE* file;
    char buffer[1 << 16];
    size_t pos = 0, len = 0;
};

// What the reader makes of one number.
enum class NumberKind { whole, fraction, bad };

class TreeFileParser {
public:
    explicit TreeFileParser(TreeFileInput& in_) : in(in_) {}

    bool ok = true;          // the text is JSON so far
    // The text of the first failure; ok guards it, so errors that follow from that one do not
    // replace it.
    std::string why;

    // Skips blanks, then consumes c. A different character is left unread.
    bool expect(char c)
    {
        if (in.peekNonBlank() != c) return fail(std::string("expected '") + c + "'");
        in.get();
        return true;
    }
    // Returns false, so a reader can end with "return fail(...)" and its callers hand the false
    // up.
    bool fail(const std::string& text)
    {
        if (ok) why = text;
        ok = false;
        return false;
    }

    // Reads a quoted string and decodes its escapes. Bytes from 0x80 up are copied as they stand.
    // out is cleared first and may hold part of the text after a failure.
    bool readString(std::string& out)
    {
        out.clear();
        if (in.peekNonBlank() != '"') return fail("expected a string");
        in.get();
        for (;;) {
            int c = in.get();
            if (c < 0) return fail("unterminated string");
            if (c == '"') return true;
            if (c < 0x20) return fail("control character in a string");
            if (c != '\\') {
                out.push_back(static_cast<char>(c));
                continue;
            }
            c = in.get();
            switch (c) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                uint32_t cp = 0;
                if (!hex4(cp)) return false;
                // A code point above 0xFFFF is written as two escapes, and the second must follow
                // at once. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                if (cp >= 0xD800 && cp < 0xDC00) {
                    uint32_t low = 0;
                    if (in.get() != '\\' || in.get() != 'u' || !hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return fail("bad surrogate pair");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                utf8(cp, out);
                break;
            }
            default: return fail("bad escape");
            }
        }
    }

    // A number; whole ones within 64 bits come back in n.
    NumberKind readNumber(FileNumber& n)
    {
        char text[400];
        size_t k = 0;
        if (in.peekNonBlank() == '-') text[k++] = static_cast<char>(in.get());
        // Uses peek and not peekNonBlank: no blank may stand between the minus sign and the
        // digits.
        int c = in.peek();
        if (c < '0' || c > '9') {
            fail("bad number");
            return NumberKind::bad;
        }
        bool plain = true;
        // JSON allows no further digit after a leading 0, so "07" is refused while "0" and "0.7"
        // go on.
        if (c == '0') {
            text[k++] = static_cast<char>(in.get());
            c = in.peek();
            if (c >= '0' && c <= '9') {
                fail("leading zero");
                return NumberKind::bad;
            }
        }
        auto digits = [&]() {
            size_t before = k;
            while ((c = in.peek()) >= '0' && c <= '9') {
                if (k + 1 >= sizeof(text)) {
                    in.get();   // too long to keep; still JSON
                    continue;
                }
                text[k++] = static_cast<char>(in.get());
            }
            return k > before;
        };
        digits();
        if (in.peek() == '.') {
            plain = false;
            text[k++] = static_cast<char>(in.get());
            if (!digits()) {
                fail("bad fraction");
                return NumberKind::bad;
            }
        }
        c = in.peek();
        if (c == 'e' || c == 'E') {
            plain = false;
            text[k++] = static_cast<char>(in.get());
            c = in.peek();
            if (c == '+' || c == '-') text[k++] = static_cast<char>(in.get());
            if (!digits()) {
                fail("bad exponent");
                return NumberKind::bad;
            }
        }
        text[k] = 0;
        n.neg = text[0] == '-';
        const char* first = text + (n.neg ? 1 : 0);
        // Plain digits are converted as integers, because a double holds 53 bits exactly and a
        // hash key may need all 64. A number too big for 64 bits is still valid JSON; it comes
        // back as fraction and the caller decides.
        if (plain) {
            auto r = std::from_chars(first, text + k, n.mag);
            return r.ec == std::errc() ? NumberKind::whole : NumberKind::fraction;
        }
        const double d = std::strtod(text, nullptr);
        const double m = std::fabs(d);
        // A number with a point or an exponent counts as whole when its value is: "1e3" gives 1000
        // and "2.50e1" gives 25, while "2.5" is a fraction. The bound is 2 to the power 64, beyond
        // which the cast would be undefined.
        if (std::isfinite(d) && m == std::floor(m) && m < 18446744073709551616.0) {
            n.mag = static_cast<uint64_t>(m);
            n.neg = d < 0;
            return NumberKind::whole;
        }
        return NumberKind::fraction;
    }

    // The caller has only peeked at the first letter, so the whole word is compared from its
    // start.
    bool readLiteral(const char* word)
    {
        for (const char* p = word; *p; ++p) {
            if (in.get() != *p) return fail("bad literal");
        }
        return true;
    }

    // Skips one value of any depth without recursion.
    bool skipValue()
    {
        // Holds the brackets still open, innermost last. Nesting thus costs heap memory and not
        // call stack. For {"a":[1]} it grows to two entries; after the 1 the two closing brackets
        // empty it and the value is complete.
        std::vector<char> open;
        std::string scratch;
        FileNumber n;
        for (;;) {
            int c = in.peekNonBlank();
            switch (c) {
            case '{':
            case '[':
                in.get();
                open.push_back(static_cast<char>(c));
                // An empty container is a finished value, so it leaves the stack at once and goes
                // on to the part after a value.
                if (in.peekNonBlank() == (c == '{' ? '}' : ']')) {
                    in.get();
                    open.pop_back();
                    break;
                }
                if (c == '{') {
                    // In an object the name and colon are read here, so the outer loop sees just
                    // values.
                    if (!readString(scratch) || !expect(':')) return false;
                }
                continue;
            case '"':
                if (!readString(scratch)) return false;
                break;
            case 't': if (!readLiteral("true")) return false; break;
            case 'f': if (!readLiteral("false")) return false; break;
            case 'n': if (!readLiteral("null")) return false; break;
            default:
                if (c == '-' || (c >= '0' && c <= '9')) {
                    if (readNumber(n) == NumberKind::bad) return false;
                    break;
                }
                return fail("unexpected character");
            }
            // After a value: close containers or go to the next element.
            for (;;) {
                // With no container open, the value just read was the one to skip.
                if (open.empty()) return true;
                c = in.peekNonBlank();
                const char close = open.back() == '{' ? '}' : ']';
                if (c == close) {
                    in.get();
                    open.pop_back();
                    // The closed container is itself a value inside the next outer one, so that
                    // one is checked in the same way.
                    continue;
                }
                if (c != ',') return fail("expected ',' or a closing bracket");
                in.get();
                // After a comma in an object a name must follow, which also refuses a trailing
                // comma.
                if (open.back() == '{' && (!readString(scratch) || !expect(':'))) return false;
                break;
            }
        }
    }

    // Members of an object: calls member(key) for each, which must consume
    // the value.
    template <typename F>
    bool readObject(F member)
    {
        // A false from member ends the reading at once, so member returns false for broken JSON
        // and true for a value it merely ignores.
        if (!expect('{')) return false;
        if (in.peekNonBlank() == '}') {
            in.get();
            return true;
        }
        std::string key;
        for (;;) {
            // A name is required after each comma, so {"a":1,} fails here.
            if (!readString(key) || !expect(':')) return false;
            if (!member(key)) return false;
            const int c = in.peekNonBlank();
            in.get();
            if (c == '}') return true;
            if (c != ',') return fail("expected ',' or '}'");
        }
    }

    // Like readObject, for arrays: element is called with its value still unread and must consume
    // exactly that value, or the test for a comma or bracket meets the wrong character.
    template <typename F>
    bool readArray(F element)
    {
        if (!expect('[')) return false;
        if (in.peekNonBlank() == ']') {
            in.get();
            return true;
        }
        for (;;) {
            if (!element()) return false;
            const int c = in.peekNonBlank();
            in.get();
            if (c == ']') return true;
            if (c != ',') return fail("expected ',' or ']'");
        }
    }

    // Public, so that the callers' lambdas can look at the next character and choose how to read
    // the value.
    TreeFileInput& in;

private:
    // Four hex digits in either case, highest first: "00e9" gives 0xE9.
    bool hex4(uint32_t& v)
    {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = in.get();
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return fail("bad \\u escape");
            v = v * 16 + static_cast<uint32_t>(d);
        }
        return true;
    }
    // Appends a code point as one to four bytes of UTF-8. 0xE9 becomes C3 A9: the upper bits 3 go
    // into 0xC0 and the lower six, 0x29, into 0x80.
    static void utf8(uint32_t cp, std::string& out)
    {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
};

// The characters JSON lets a number begin with; '+' and '.' are not among them. It is asked before
// readNumber, which fails on other input and so would reject the whole file.
bool isNumberStart(int c)
{
    return c == '-' || (c >= '0' && c <= '9');
}

// 24 characters hold the 20 digits of the largest value, so to_chars has room enough and its
// result needs no check.
void putUnsigned(std::string& out, uint64_t v)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof(buf), v);
    out.append(buf, r.ptr);
}

void putSigned(std::string& out, int64_t v)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof(buf), v);
    out.append(buf, r.ptr);
}

// The counterpart of readString: what it escapes, the reader turns back. Going by unsigned char
// keeps bytes from 0x80 up out of the control character branch, so they are written as they stand.
void putJsonString(std::string& out, const std::string& s)
{
    out.push_back('"');
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof(buf), "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    out.push_back('"');
}

// The order is shared: readTreeFile and fillSnapshot list the counters in the same sequence and
// pair them with these names by index. A new counter has to go into all three places.
const char* const counterKeys[6] = {"engineHits", "engineNodes", "engineDepths",
                                    "engineTime", "engineIdle",  "engineCrashes"};

}  // namespace

// Reads the nodes in file order while only noting their child references, then links them once the
// list is complete. nodeList must be empty on entry, because the references are positions in it.
// Bit 2 of loadError marks valid JSON whose content could not be taken whole; broken JSON shows in
// the result instead.
bool TreeBasic::readTreeFile(const std::string& path, LoadWalks* walks)
{
    loadError = 0;
    saveCountdown = -1;
    hasWdlData = false;
    root = nullptr;
    elapsedSeconds = 0;

    TreeFileInput in(path);
    if (!in.isOpen()) return false;
    // Some 40 bytes a node: the index grows without rehashing.
    const size_t guess = static_cast<size_t>(std::max<int64_t>(quorvel::getFileSize(path), 0) / 40);
    nodeIndex.reserve(guess);
    nodeList.reserve(guess);
    if (walks) walks->reserve(guess);
    TreeFileParser p(in);

    // Child references waiting for every node to exist.
    std::vector<std::pair<uint32_t, uint32_t>> refs;   // packed move, child index (UINT32_MAX: out of range)
    // firstRef[i] is where the references of nodeList[i] begin in refs, so it gets one entry for
    // each node appended.
    std::vector<uint32_t> firstRef;
    bool stopped = false;   // a node could not be read: the rest is not taken

    auto readNode = [&]() -> bool {
        // The rest is still read as JSON, so a syntax error further on is noticed. Nodes after a
        // bad one are not taken, since their positions would shift and the child references point
        // to positions.
        if (stopped) return p.skipValue();
        if (p.in.peekNonBlank() != '{') {
            stopped = true;
            loadError = loadError | 2;
            return p.skipValue();
        }
        FileNumber v[9];
        size_t vCount = 0;
        bool hasV = false;
        // Gathers an error of content, which lets the parser finish this node; an error of syntax
        // makes the lambdas return false instead.
        std::string bad;
        const size_t refStart = refs.size();
        bool ok = p.readObject([&](const std::string& key) {
            if (key == "v") {
                hasV = true;
                // If "v" is repeated, the later array overwrites the earlier one from its start.
                vCount = 0;
                if (p.in.peekNonBlank() != '[') {
                    bad = "\"v\" is not an array";
                    return p.skipValue();
                }
                return p.readArray([&]() {
                    if (!isNumberStart(p.in.peekNonBlank())) {
                        if (bad.empty()) bad = "a value of \"v\" is not a number";
                        return p.skipValue();
                    }
                    FileNumber n;
                    const NumberKind kind = p.readNumber(n);
                    if (kind == NumberKind::bad) return false;
                    if (kind != NumberKind::whole && bad.empty()) bad = "a value of \"v\" is not a whole number";
                    // Values beyond the ninth are counted but not kept, and the count is capped
                    // again before fromNumbers sees it.
                    if (vCount < 9) v[vCount] = n;
                    ++vCount;
                    return true;
                });
            }
            if (key == "c") {
                // If "c" is repeated, the references of the earlier one are dropped.
                refs.resize(refStart);
                if (p.in.peekNonBlank() != '[') {
                    bad = "\"c\" is not an array";
                    return p.skipValue();
                }
                size_t k = 0;
                uint64_t packed = 0;
                return p.readArray([&]() {
                    if (!isNumberStart(p.in.peekNonBlank())) {
                        if (bad.empty()) bad = "a value of \"c\" is not a number";
                        return p.skipValue();
                    }
                    FileNumber n;
                    const NumberKind kind = p.readNumber(n);
                    if (kind == NumberKind::bad) return false;
                    // A plain "-0" comes back with neg set and a magnitude of 0, so the sign
                    // counts only when there is a magnitude.
                    if ((kind != NumberKind::whole || (n.neg && n.mag)) && bad.empty())
                        bad = "a value of \"c\" is not a child reference";
                    // The array is a flat run of pairs: even places hold a packed move, odd ones
                    // the child's position. [m, 1, k, 2] gives the references (m, 1) and (k, 2).
                    if (k++ % 2 == 0) {
                        packed = n.mag;
                        quorvel::MoveFull m;
                        if (!Node::unpackMove(packed, m) && bad.empty()) bad = "a move of \"c\" is out of range";
                    } else {
                        // A position that does not fit becomes the largest value and later fails
                        // the range test. A plain cast would turn 4294967297 into 1 and link a
                        // wrong child.
                        const uint32_t ix = n.mag >= std::numeric_limits<uint32_t>::max()
                                                ? std::numeric_limits<uint32_t>::max()
                                                : static_cast<uint32_t>(n.mag);
                        refs.emplace_back(static_cast<uint32_t>(packed), ix);
                    }
                    return true;
                });
            }
            return p.skipValue();
        });
        if (!ok) return false;
        StoredFields fields;
        if (hasV && bad.empty() && !fields.fromNumbers(v, std::min<size_t>(vCount, 9)))
            bad = "a value of \"v\" is out of range";
        // A node without "v" also stops the reading, though without a message.
        if (!hasV || !bad.empty()) {
            if (!bad.empty()) quorvel::report(quorvel::ReportKind::error, "Error: Exception when parsing node - " + bad);
            // Takes back this node's references, so that refs matches the nodes really appended.
            refs.resize(refStart);
            stopped = true;
            loadError = loadError | 2;
            // The text itself was good JSON, so the parser may go on to the next element.
            return true;
        }
        auto* node = new Node;
        node->setStored(fields);
        // Called once for each node appended, so the node counts agree when the walks are about to
        // start.
        if (walks) walks->addNode(fields);
        firstRef.push_back(static_cast<uint32_t>(refStart));
        append(node);
        if (node->hasWDL()) hasWdlData = true;
        return true;
    };

    // Takes engineName, the elapsed time and the counters. The other members the writer puts into
    // "base", such as name, variant and fen, are skipped here.
    auto readBase = [&]() -> bool {
        return p.readObject([&](const std::string& key) {
            const int c = p.in.peekNonBlank();
            if (key == "engineName" && c == '"') return p.readString(engineName);
            if (isNumberStart(c)) {
                FileNumber n;
                const NumberKind kind = p.readNumber(n);
                if (kind == NumberKind::bad) return false;
                // The number has been consumed, so a fraction can be ignored without losing the
                // place in the text.
                if (kind != NumberKind::whole) return true;
                if (key == "elapsed") {
                    if (!n.neg && n.mag <= static_cast<uint64_t>(std::numeric_limits<int>::max()))
                        elapsedSeconds = static_cast<int>(n.mag);
                    return true;
                }
                uint64_t* counters[6] = {&engineHits, &engineNodes, &engineDepths,
                                         &engineTime, &engineIdle,  &engineCrashes};
                for (int i = 0; i < 6; ++i) {
                    if (key == counterKeys[i] && !n.neg) *counters[i] = n.mag;
                }
                return true;
            }
            return p.skipValue();
        });
    };

    // Members may come in any order and unknown ones are skipped. "nodes" that is no array is a
    // content error, while "base" that is no object is just passed over.
    bool parsed = p.readObject([&](const std::string& key) {
        const int c = p.in.peekNonBlank();
        if (key == "base" && c == '{') return readBase();
        if (key == "nodes") {
            if (c != '[') {
                loadError = loadError | 2;
                return p.skipValue();
            }
            return p.readArray(readNode);
        }
        return p.skipValue();
    });
    // Blanks after the closing brace are fine, such as the line feed the writer ends with;
    // anything else makes the file broken.
    if (parsed && p.in.peekNonBlank() >= 0) parsed = p.fail("text after the end");
    if (!parsed) quorvel::report(quorvel::ReportKind::error, "Error: JSON data file is broken: " + path + ", " + p.why);

    // Links, node by node, until a reference is out of range; a big tree's
    // walks meanwhile read the same arrays.
    const size_t count = nodeList.size();
    // Waits for the walks on each way out of the function, an exception included. It is declared
    // after refs and firstRef and so is destroyed before them, while the walks may still be
    // reading both.
    struct JoinWalks {
        LoadWalks* walks;
        ~JoinWalks()
        {
            if (walks) walks->join();
        }
    } joinWalks{nullptr};
    // The walks are worth starting only for a big tree that was read without an error, and their
    // node count must match the list they index.
    if (walks && parsed && loadError == 0 && count >= LoadWalks::minNodes && walks->nodeCount() == count && record) {
        walks->start(refs, firstRef, childLimit(), record->expandingMode);
        // Set after start, so the destructor joins only walks that were started.
        joinWalks.walks = walks;
    }
    // Each node counted once linked, while it is at hand.
    statusCounts = StatusCounts();
    size_t linked = 0;
    // With bit 2 set before the loop no node is linked at all; the nodes stay in the list and
    // _recount below counts them.
    for (; linked < count && !(loadError & 2); ++linked) {
        const size_t i = linked;
        Node* node = nodeList[i];
        const size_t end = i + 1 < count ? firstRef[i + 1] : refs.size();
        // One block of the right size, not a chain of doublings.
        node->children.reserve(end - firstRef[i]);
        for (size_t r = firstRef[i]; r < end; ++r) {
            if (refs[r].second >= count) {
                loadError = loadError | 2;
                // Undoes the links this node has made so far, so no child names a parent that does
                // not list it.
                for (auto& c : node->children) c.node->removeParent(node);
                node->children.clear();
                break;
            }
            quorvel::MoveFull move;
            // The result needs no test: a move that fails to unpack made its node be refused while
            // reading.
            Node::unpackMove(refs[r].first, move);
            Node* child = nodeList[refs[r].second];
            // Both directions are entered together; the rest of the tree relies on children and
            // parents matching, and _verifyWalk compares them.
            node->children.emplace_back(move, child);
            child->insertParent(node);
        }
        if (!node->children.empty()) node->set(Node::expanded);
        // Comes after the links, because a node with children is counted differently from a leaf.
        _countNode(node, 1);
    }
    // After an early stop the counts cover just part of the list, so they are made anew.
    if (linked < count) _recount();
    // The first node of the file is the root, which is why the writer has to keep the list's
    // order.
    root = currentNode = nodeList.empty() ? nullptr : nodeList.front();
    // A broken file returns false, yet the nodes read before the break stay in the tree.
    return parsed && isValid();
}

bool TreeBasic::parseJsonAfterLoading(Json::Value&)
{
    // The tree file is streamed by readTreeFile, never parsed whole.
    return false;
}

// Copies the tree into flat arrays that can be written without a lock. The callers hold treeMutex;
// statsMutex is taken inside it for the counters, in the same order as in stats().
void TreeBasic::fillSnapshot(TreeSnapshot& s)
{
    s.idx = record ? record->idx : 0;
    if (record) {
        s.name = record->name;
        s.variant = quorvel::chessVariant2String(record->variant);
        s.fen = record->fen;
    }
    s.engineName = engineName;
    s.elapsed = getElapsedTimeInSecond();
    {
        std::lock_guard<std::mutex> guard(statsMutex);
        // Must follow the order of counterKeys, since the writer joins the two by index.
        const uint64_t c[6] = {engineHits, engineNodes, engineDepths, engineTime, engineIdle, engineCrashes};
        std::copy(c, c + 6, s.counters);
    }
    // The buffers may come sized already (touched outside the lock).
    if (s.nodes.size() < nodeList.size()) s.nodes.resize(nodeList.size());
    // One pass over the nodes, which the lock is held for: node indexes are
    // kept by every change of the list, so they are checked on the way and
    // only a list found misnumbered is numbered again and copied once more.
    const size_t count = nodeList.size();
    // The first pass copies and checks the numbering. If that was wrong, the nodes are renumbered
    // and the second pass copies again, because child positions already copied may be the old
    // ones.
    for (int pass = 0; pass < 2; ++pass) {
        bool numbered = true;
        size_t link = 0;
        for (size_t i = 0; i < count; ++i) {
            // Nodes, their child arrays and the children lie all over the
            // heap: each is asked for a few nodes before it is read.
            if (i + 24 < count) {
                const char* ahead = reinterpret_cast<const char*>(nodeList[i + 24]);
                // Steps through the node by 64 bytes; the prefetch of its last byte covers a cache
                // line that an unaligned node may still reach into.
                for (size_t at = 0; at < sizeof(Node); at += 64) __builtin_prefetch(ahead + at);
                __builtin_prefetch(ahead + sizeof(Node) - 1);
            }
            // The distances go down in order: a node is asked for 24 ahead, its child array 16
            // ahead and the children 8 ahead, so each step reads what the one before has fetched.
            if (i + 16 < count) __builtin_prefetch(nodeList[i + 16]->children.data());
            if (i + 8 < count) {
                for (const auto& c : nodeList[i + 8]->children) __builtin_prefetch(c.node);
            }
            const Node* n = nodeList[i];
            if (n->idx != i) numbered = false;
            auto& item = s.nodes[i];
            item.fields = n->stored();
            item.firstChild = static_cast<uint32_t>(link);
            item.childCount = static_cast<uint32_t>(n->children.size());
            // Grows to twice the need, so a tree with many links does not resize for each node.
            // With 100 links copied, 30 to add and room for 120, the array becomes 260.
            if (s.children.size() < link + n->children.size()) s.children.resize((link + n->children.size()) * 2);
            for (const auto& c : n->children) s.children[link++] = {Node::packMove(c.move), c.node->idx};
        }
        // Cuts the spare room off, so the size is the number of links really copied.
        s.children.resize(link);
        if (numbered) break;
        for (size_t i = 0; i < count; ++i) nodeList[i]->idx = static_cast<uint32_t>(i);
    }
    s.nodes.resize(count);
}

// Writes the snapshot as compact JSON in the form readTreeFile takes. It reads only the copy and
// so needs no lock. A node with children looks like {"v":[...],"c":[move,position,...]}.
void TreeSnapshot::write(std::ostream& out) const
{
    std::string buf;
    buf.reserve(1 << 20);
    auto flush = [&]() {
        out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
        buf.clear();
    };
    buf += "{\"base\":{\"idx\":";
    putSigned(buf, idx);
    buf += ",\"name\":";
    putJsonString(buf, name);
    buf += ",\"engineName\":";
    putJsonString(buf, engineName);
    buf += ",\"variant\":";
    putJsonString(buf, variant);
    buf += ",\"fen\":";
    putJsonString(buf, fen);
    buf += ",\"elapsed\":";
    putSigned(buf, elapsed);
    for (int i = 0; i < 6; ++i) {
        buf += ",\"";
        buf += counterKeys[i];
        buf += "\":";
        putUnsigned(buf, counters[i]);
    }
    buf += "},\"nodes\":[";
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Item& n = nodes[i];
        if (i) buf.push_back(',');
        buf += "{\"v\":[";
        putUnsigned(buf, n.fields.hashKey);
        buf.push_back(',');
        putSigned(buf, n.fields.oScore);
        buf.push_back(',');
        putUnsigned(buf, n.fields.flags & Node::storedMask);
        // A node without a score gets just the three values above. With a score there are three
        // for wdl and three more, which makes the nine that the reader has room for.
        if (n.fields.oScore != ScoreNull) {
            for (int k = 0; k < 3; ++k) {
                buf.push_back(',');
                putUnsigned(buf, n.fields.oWdl[k]);
            }
            buf.push_back(',');
            putUnsigned(buf, n.fields.depth);
            buf.push_back(',');
            putUnsigned(buf, n.fields.elapsed);
            buf.push_back(',');
            putUnsigned(buf, n.fields.nodes);
        }
        buf.push_back(']');
        // Left out for a leaf, which the reader then takes as a node without references.
        if (n.childCount) {
            buf += ",\"c\":[";
            for (uint32_t k = 0; k < n.childCount; ++k) {
                const auto& c = children[n.firstChild + k];
                if (k) buf.push_back(',');
                putUnsigned(buf, c.first);
                buf.push_back(',');
                putUnsigned(buf, c.second);
            }
            buf.push_back(']');
        }
        buf.push_back('}');
        // Written out shortly before the reserved megabyte is full, so a node of usual size is
        // appended without the buffer growing; a larger one just makes the string grow.
        if (buf.size() > (1 << 20) - 4096) flush();
    }
    buf += "]}\n";
    flush();
}

// Builds the same content as TreeSnapshot::write, but as one JSON value in memory. The lock is
// held for the copying alone.
Json::Value TreeBasic::createJsonForSaving()
{
    saveCountdown = -1;
    TreeSnapshot s;
    {
        std::lock_guard<std::mutex> guard(treeMutex);
        fillSnapshot(s);
    }
    Json::Value json;
    Json::Value& base = json["base"];
    base["idx"] = s.idx;
    base["name"] = s.name;
    base["engineName"] = s.engineName;
    base["variant"] = s.variant;
    base["fen"] = s.fen;
    base["elapsed"] = Json::Int64(s.elapsed);
    for (int i = 0; i < 6; ++i) base[counterKeys[i]] = Json::UInt64(s.counters[i]);
    Json::Value& nodes = json["nodes"];
    // Made an array explicitly, so that a tree without nodes gives [] and not null.
    nodes = Json::Value(Json::arrayValue);
    for (const auto& n : s.nodes) {
        // A temporary node without links turns the stored fields into JSON; the child pairs are
        // added from the snapshot.
        Node tmp;
        tmp.setStored(n.fields);
        Json::Value obj = tmp.saveToJson();
        if (n.childCount) {
            Json::Value c(Json::arrayValue);
            for (uint32_t k = 0; k < n.childCount; ++k) {
                c.append(Json::UInt(s.children[n.firstChild + k].first));
                c.append(Json::UInt(s.children[n.firstChild + k].second));
            }
            obj["c"] = c;
        }
        nodes.append(obj);
    }
    return json;
}

// Copies the tree under its lock and writes the file after releasing it. saveMutex is held to the
// end, so two saves never write at the same time. It is taken before treeMutex, so a caller must
// not hold treeMutex.
bool TreeBasic::save()
{
    std::lock_guard<std::mutex> saving(saveMutex);
    // Cleared before the copy is made, so a change that asks for a save later on sets it again.
    saveCountdown = -1;
    TreeSnapshot s;
    {
        // The buffers are sized and touched before the lock: page faults
        // on a million nodes would hold the tree's lock for long.
        size_t nodes = 0, links = 0;
        {
            std::lock_guard<std::mutex> guard(treeMutex);
            nodes = nodeList.size();
            for (const Node* n : nodeList) links += n->children.size();
        }
        // The tree may grow between the two locks, hence the spare sixteenth: 1000000 nodes get
        // room for 1062564. If that is too little, fillSnapshot enlarges the arrays under the
        // lock.
        s.nodes.resize(nodes + nodes / 16 + 64);
        s.children.resize(links + links / 16 + 256);
        // Taken before the lock, so the figure covers the wait for it as well as the copying.
        const auto start = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> guard(treeMutex);
        if (record) record->nodeCnt = static_cast<int>(nodeList.size());
        fillSnapshot(s);
        lastSaveLockMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                             .count();
    }
    const std::string path = record ? record->getDataPath() : getJsonPath();
    if (keepBrokenFile) {
        // The file a load could not read whole is kept once before the
        // partial tree replaces it; without its copy it is not replaced.
        const int64_t size = quorvel::getFileSize(path);
        // A missing or empty file holds nothing worth a copy and is replaced right away.
        if (size > 0) {
            auto exists = [](const std::string& p) {
                struct stat st;
                return ::stat(p.c_str(), &st) == 0;
            };
            std::string copy = path + ".broken";
            // Looks for a free name: ".broken", then ".broken.1" up to ".broken.999". Earlier
            // copies are left alone as long as one is free.
            for (int k = 1; exists(copy) && k < 1000; ++k) copy = path + ".broken." + std::to_string(k);
            const bool taken = exists(copy);
            quorvel::copyFile(path, copy);
            // The copy is judged by its size; if that differs, the tree file is left untouched.
            if (quorvel::getFileSize(copy) != size) {
                // Removes an incomplete copy only when the name was free before, so a file from an
                // earlier time is not deleted.
                if (!taken) quorvel::removeFile(copy);
                lastSaveFailed = true;
                quorvel::report(quorvel::ReportKind::systemError,
                                "Error: cannot write the tree file " + path + ": no room for a copy of it as read");
                if (savedCallback) savedCallback();
                // keepBrokenFile stays set on this way out, so the next save tries to make the
                // copy again.
                return false;
            }
        }
        keepBrokenFile = false;
    }
    const bool ok = backupMng.saveToFile([&s](std::ostream& out) { s.write(out); }, path);
    lastSaveFailed = !ok;
    if (!ok) quorvel::report(quorvel::ReportKind::systemError, "Error: cannot write the tree file " + path);
    // Called after success and failure alike, with saveMutex still held: the callback must not
    // call save on this thread. treeMutex is free by now.
    if (savedCallback) savedCallback();
    // A save asked for while this one wrote stays pending.
    return ok;
}

}  // namespace dpa
