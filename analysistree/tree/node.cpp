/*
 * Keeps one position's links, scores and search numbers, and carries them between memory, JSON and
 * text. Scores are seen from the side to move of their own node, so a parent takes its lowest
 * child score negated, with win and loss swapped. oScore and oWdl are the node's own result; score
 * and wdl are derived from the children or, failing that, from the own result. Walks over the
 * graph use explicit stacks and end on cycles through marks, which the caller has to clear or
 * renew beforehand.
 */
#include "analysistree/tree/node.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "analysistree/tree/nodepool.h"
#include "core/base/helpers.h"
#include "core/base/types.h"
#include "core/report/report.h"

namespace dpa {

namespace {

// Stops at 4294967295 instead of wrapping to a small number. A node shared by several parents is
// counted once per link, so subtree sums can far exceed the number of nodes.
uint32_t addSaturated(uint32_t a, uint32_t b)
{
    const uint64_t s = static_cast<uint64_t>(a) + b;
    return s > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                    : static_cast<uint32_t>(s);
}

bool fileNumberOf(const Json::Value& v, FileNumber& out)
{
    if (v.isUInt64()) {
        out.mag = v.asUInt64();
        out.neg = false;
        return true;
    }
    if (v.isInt64()) {
        const int64_t x = v.asInt64();
        out.neg = x < 0;
        // Negated as unsigned, because negating the lowest int64_t as signed would overflow; -5
        // gives magnitude 5.
        out.mag = out.neg ? 0 - static_cast<uint64_t>(x) : static_cast<uint64_t>(x);
        return true;
    }
    return false;
}

}  // namespace

std::string MoveNode::toString() const
{
    std::string s = move.from == -1 && move.dest == -1
                        ? std::string("root")
                        : move.toCoordinateString(quorvel::ChessVariant::standard, quorvel::moveFormat, false);
    if (node && node->score != ScoreNull) s += ", score: " + std::to_string(node->score);
    return s;
}

// Reads by position: {5, 30, 1} sets hashKey 5, oScore 30 and flags 1 and leaves the rest at their
// defaults. Fields ahead of a rejected value are already written, so drop the object when this
// returns false.
bool StoredFields::fromNumbers(const FileNumber* values, size_t count)
{
    // An index past the end succeeds without touching out, which is why the later calls load x
    // with the field's present value first.
    auto unsignedAt = [&](size_t i, uint64_t max, uint64_t& out) {
        if (i >= count) return true;
        if (values[i].neg && values[i].mag != 0) return false;
        if (values[i].mag > max) return false;
        out = values[i].mag;
        return true;
    };
    uint64_t x = 0;
    if (!unsignedAt(0, std::numeric_limits<uint64_t>::max(), hashKey)) return false;
    if (count > 1) {
        const FileNumber& s = values[1];
        // ScoreNull, 123456, lies outside the accepted -100000 to 100000, so it has to be
        // recognised before the range test.
        if (s.mag == static_cast<uint64_t>(ScoreNull) && !s.neg) {
            oScore = ScoreNull;
        } else {
            if (s.mag > 100000) return false;
            oScore = s.neg ? -static_cast<int32_t>(s.mag) : static_cast<int32_t>(s.mag);
        }
    }
    x = 0;
    if (!unsignedAt(2, std::numeric_limits<uint32_t>::max(), x)) return false;
    flags = static_cast<uint16_t>(x & Node::storedMask);
    for (size_t k = 0; k < 3; ++k) {
        x = oWdl[k];
        if (!unsignedAt(3 + k, 100, x)) return false;
        oWdl[k] = static_cast<uint8_t>(x);
    }
    x = depth;
    if (!unsignedAt(6, 65535, x)) return false;
    depth = static_cast<uint16_t>(x);
    x = elapsed;
    if (!unsignedAt(7, std::numeric_limits<uint32_t>::max(), x)) return false;
    elapsed = static_cast<uint32_t>(x);
    return unsignedAt(8, std::numeric_limits<uint64_t>::max(), nodes);
}

void* Node::operator new(size_t size)
{
    return nodepool::take(size);
}

void Node::operator delete(void* p, size_t size)
{
    nodepool::give(p, size);
}

// Links both directions; child must not be null. The entry goes at the end, without regard to
// score order and without a test for an existing link.
void Node::insertChild(const quorvel::MoveFull& move, Node* child)
{
    children.emplace_back(move, child);
    child->insertParent(this);
    set(expanded);
}

// The binary search keeps the list in the order that removeParent and hasParent rely on. Adding a
// parent twice changes nothing.
void Node::insertParent(Node* parent)
{
    auto it = std::lower_bound(parents.begin(), parents.end(), parent);
    if (it == parents.end() || *it != parent) parents.insert(it, parent);
}

void Node::removeParent(Node* parent)
{
    auto it = std::lower_bound(parents.begin(), parents.end(), parent);
    if (it != parents.end() && *it == parent) parents.erase(it);
}

bool Node::hasParent(const Node* parent) const
{
    return std::binary_search(parents.begin(), parents.end(), const_cast<Node*>(parent));
}

bool Node::hasChild(const Node* child) const
{
    for (const auto& c : children) {
        if (c.node == child) return true;
    }
    return false;
}

void Node::setOScore(int value, bool isMate)
{
    // A mate distance of 0 or less: the side to move is mated.
    oScore = isMate ? mateScore(value) : value;
}

void Node::resetScores()
{
    score = oScore = ScoreNull;
    depth = 0;
    wdl[0] = wdl[1] = wdl[2] = 0;
    clear(outOfLimit);
}

bool Node::hasWDL() const
{
    return wdl[0] || wdl[1] || wdl[2] || oWdl[0] || oWdl[1] || oWdl[2];
}

// Smaller as the parent sees it, the reverse of the children's own numbers: a child at 50 is worth
// -50 to the parent, less than one at -30, worth 30. An unscored node is smaller than a scored
// one.
bool Node::isSmaller(const Node* other, bool useOwn) const
{
    const int a = useOwn ? oScore : score;
    const int b = useOwn ? other->oScore : other->score;
    if (a == b || b == ScoreNull) return false;
    return a == ScoreNull || a > b;
}

// Children at -40 and 10 give this node 40, and the best child's WDL 20/30/50 becomes 50/30/20.
// Unscored and closed children are passed over; if none is left, the own result is used. False
// means neither existed, and score and wdl then keep their former values.
bool Node::propagateScoreFromChildren(bool sort)
{
    const Node* best = nullptr;
    const Node* previous = nullptr;
    bool sorted = true;
    for (const auto& c : children) {
        const Node* n = c.node;
        if (n->score == ScoreNull || n->isClosed()) continue;
        if (!best || n->score < best->score) best = n;
        if (previous && n->score < previous->score) sorted = false;
        previous = n;
    }
    // best points at a node and not into the list, so moving the entries does not disturb it.
    if (sort && !sorted && children.size() >= 2) {
        sortChildrenByScores();
    }
    if (best) {
        score = -best->score;
        wdl[0] = best->wdl[2];
        wdl[1] = best->wdl[1];
        wdl[2] = best->wdl[0];
        return true;
    }
    if (oScore != ScoreNull) {
        score = oScore;
        std::copy(oWdl, oWdl + 3, wdl);
        return true;
    }
    return false;
}

// Climbs depth first through the parents. A parent is marked when first met, so it is recomputed
// once in a walk and a cycle ends there. The starting node's score must already be up to date. A
// parent that ends without a score stops the climb along that path.
void Node::propagateScore(bool sort, uint32_t epoch, uint64_t* newlyScored)
{
    std::vector<std::pair<Node*, size_t>> stack;
    stack.emplace_back(this, 0);
    while (!stack.empty()) {
        // A reference into the stack, not to be used after the emplace_back below, which may move
        // the elements.
        auto& top = stack.back();
        if (top.second >= top.first->parents.size()) {
            stack.pop_back();
            continue;
        }
        Node* p = top.first->parents[top.second++];
        if (epoch) {
            if (p->walkEpoch == epoch) continue;
            p->walkEpoch = epoch;
        } else {
            if (p->has(visited)) continue;
            p->set(visited);
        }
        const bool unscored = p->score == ScoreNull;
        if (p->propagateScoreFromChildren(sort)) {
            if (newlyScored && unscored && p->score != ScoreNull && !(p->flags & (closed | outOfLimit)))
                ++*newlyScored;
            p->sortChildrenByScores();
            stack.emplace_back(p, 0);
        }
    }
}

void Node::sortChildrenByScores()
{
    if (children.size() >= 2) std::sort(children.begin(), children.end(), childBefore);
}

bool Node::flag_canVisit()
{
    if (has(visited)) return false;
    set(visited);
    return true;
}

void Node::visitSubNodes()
{
    if (has(visited)) return;
    set(visited);
    std::vector<Node*> stack{this};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        for (const auto& c : n->children) {
            if (c.node->flag_canVisit()) stack.push_back(c.node);
        }
    }
}

// Counts in post-order, 1 plus the children's counts, taken once per link. If A and B both lead to
// C under one root, C gets 1, A and B get 2 and the root 5, although there are 4 nodes. A start
// already marked returns its former count.
uint32_t Node::updateNodeInfo()
{
    if (has(visited)) return subtreeCnt;
    struct Frame {
        Node* node;
        size_t next;
        uint32_t sum;
    };
    set(visited);
    std::vector<Frame> stack{{this, 0, 1}};
    uint32_t result = 0;
    while (!stack.empty()) {
        Frame& f = stack.back();
        const size_t size = f.node->children.size();
        if (f.next < size) {
            // The walk jumps across the heap: the next siblings are asked
            // for while this one's subtree is walked.
            if (f.next + 2 < size) __builtin_prefetch(f.node->children[f.next + 2].node);
            Node* c = f.node->children[f.next++].node;
            if (c->has(visited)) {
                // A finished child adds its whole count. One still on the stack, met through a
                // cycle, adds the count it had before this walk.
                f.sum = addSaturated(f.sum, c->subtreeCnt);
            } else {
                c->set(visited);
                __builtin_prefetch(c->children.data());
                stack.push_back({c, 0, 1});
            }
            continue;
        }
        f.node->subtreeCnt = f.sum;
        result = f.sum;
        stack.pop_back();
        if (!stack.empty()) stack.back().sum = addSaturated(stack.back().sum, result);
    }
    return result;
}

// Leaves out children whose ply is below this node's, by the same test as childAtForTree. With ply
// 4 and children at plies 5, 2 and 5 the size is 2, and index 1 is the third child.
unsigned Node::childrenSizeForTree() const
{
    if (!has(lowerPlyChild)) return childrenSize();
    unsigned n = 0;
    for (const auto& c : children) {
        if (c.node->ply >= ply) ++n;
    }
    return n;
}

MoveNode Node::childAtForTree(unsigned i) const
{
    if (!has(lowerPlyChild)) return i < children.size() ? children[i] : MoveNode();
    for (const auto& c : children) {
        if (c.node->ply < ply) continue;
        if (i == 0) return c;
        --i;
    }
    return MoveNode();
}

// From the low bit up: 7 bits each for from and dest, 4 each for promotion and piece type, 1 for
// the side. From 12 to 28 with the rest 0 gives 12 + 28 * 128 = 3596. Tree files hold this number,
// so the layout must stay.
uint32_t Node::packMove(const quorvel::MoveFull& m)
{
    return static_cast<uint32_t>(m.from & 0x7F) | static_cast<uint32_t>(m.dest & 0x7F) << 7 |
           static_cast<uint32_t>(m.promotion & 0xF) << 14 | static_cast<uint32_t>(m.piece.type & 0xF) << 18 |
           static_cast<uint32_t>(static_cast<int>(m.piece.side) & 1) << 22;
}

// m is overwritten even when the result is false. Seven bits reach 127, hence the tests against
// 63; a square of -1 packs to 127 and is refused here.
bool Node::unpackMove(uint64_t p, quorvel::MoveFull& m)
{
    m = quorvel::MoveFull();
    m.from = static_cast<int32_t>(p & 0x7F);
    m.dest = static_cast<int32_t>((p >> 7) & 0x7F);
    m.promotion = static_cast<int32_t>((p >> 14) & 0xF);
    m.piece.type = static_cast<int32_t>((p >> 18) & 0xF);
    m.piece.side = static_cast<quorvel::Side>((p >> 22) & 1);
    return m.from <= 63 && m.dest <= 63 && m.promotion <= 6 && m.piece.type <= 6;
}

// Replaces the four stored flag bits and keeps the others. score and wdl are untouched, so the
// caller still has to derive them.
void Node::setStored(const StoredFields& f)
{
    hashKey = f.hashKey;
    oScore = f.oScore;
    flags = static_cast<uint16_t>((flags & ~storedMask) | (f.flags & storedMask));
    std::copy(f.oWdl, f.oWdl + 3, oWdl);
    depth = f.depth;
    elapsed = f.elapsed;
    nodes = f.nodes;
}

StoredFields Node::stored() const
{
    StoredFields f;
    f.hashKey = hashKey;
    f.oScore = oScore;
    f.flags = static_cast<uint16_t>(flags & storedMask);
    std::copy(oWdl, oWdl + 3, f.oWdl);
    f.depth = depth;
    f.elapsed = elapsed;
    f.nodes = nodes;
    return f;
}

// The caller owns the node, which is allocated after the last check, so a failure leaks nothing.
// Children stay in loadedChildren as moves and indexes, because the nodes they name may not have
// been read yet; whether an index exists is not tested here.
Node* Node::load(const Json::Value& obj)
{
    if (!obj.isObject() || !obj.isMember("v")) return nullptr;
    const Json::Value& v = obj["v"];
    const Json::Value& c = obj["c"];
    std::vector<FileNumber> numbers;
    auto fail = [](const char* why) -> Node* {
        quorvel::report(quorvel::ReportKind::error, std::string("Error: Exception when parsing node - ") + why);
        return nullptr;
    };
    if (!v.isArray()) return fail("\"v\" is not an array");
    for (const auto& x : v) {
        FileNumber n;
        if (!fileNumberOf(x, n)) return fail("a value of \"v\" is not a whole number");
        numbers.push_back(n);
    }
    StoredFields fields;
    if (!fields.fromNumbers(numbers.data(), numbers.size())) return fail("a value of \"v\" is out of range");
    std::vector<LoadedChild> pending;
    if (!c.isNull()) {
        if (!c.isArray()) return fail("\"c\" is not an array");
        // The test adds to i rather than subtracting from the size, which would wrap for an empty
        // array; an odd last value is ignored.
        for (Json::ArrayIndex i = 0; i + 1 < c.size(); i += 2) {
            FileNumber p, ix;
            if (!fileNumberOf(c[i], p) || !fileNumberOf(c[i + 1], ix) || p.neg || ix.neg ||
                ix.mag > std::numeric_limits<uint32_t>::max())
                return fail("a value of \"c\" is not a child reference");
            LoadedChild lc;
            if (!unpackMove(p.mag, lc.move)) return fail("a move of \"c\" is out of range");
            lc.idx = static_cast<uint32_t>(ix.mag);
            pending.push_back(lc);
        }
    }
    auto* node = new Node;
    node->setStored(fields);
    node->loadedChildren = std::move(pending);
    return node;
}

// An unscored node writes three numbers, and fromNumbers fills in defaults for the rest. Children
// are referred to by idx, so the indexes must be current when this runs.
Json::Value Node::saveToJson() const
{
    Json::Value obj(Json::objectValue);
    Json::Value v(Json::arrayValue);
    v.append(Json::UInt64(hashKey));
    v.append(oScore);
    v.append(Json::UInt(flags & storedMask));
    if (oScore != ScoreNull) {
        for (int k = 0; k < 3; ++k) v.append(oWdl[k]);
        v.append(depth);
        v.append(Json::UInt(elapsed));
        v.append(Json::UInt64(nodes));
    }
    obj["v"] = v;
    if (!children.empty()) {
        Json::Value c(Json::arrayValue);
        for (const auto& ch : children) {
            c.append(Json::UInt(packMove(ch.move)));
            c.append(Json::UInt(ch.node->idx));
        }
        obj["c"] = c;
    }
    return obj;
}

std::string Node::toEPDString() const
{
    std::string s = " hk " + std::to_string(hashKey) + "; asc " + std::to_string(oScore) + ";";
    if (depth) s += " acd " + std::to_string(depth) + ";";
    if (nodes) s += " acn " + std::to_string(nodes) + ";";
    if (elapsed) s += " acs " + std::to_string(elapsed / 1000) + ";";
    if (oWdl[0] + oWdl[1] + oWdl[2]) {
        s += " wdl " + std::to_string(oWdl[0]) + " " + std::to_string(oWdl[1]) + " " + std::to_string(oWdl[2]) + ";";
    }
    return s;
}

// Beyond 99000 the distance to 100000 is shown: 99997 gives +3M, -99998 gives -2M, while 35 gives
// +35 and 0 has no sign.
std::string Node::scoreString(int s)
{
    if (s == ScoreNull) return std::string();
    int m = std::abs(s);
    std::string suffix;
    if (m > 99000) {
        suffix = "M";
        m = 100000 - m;
    }
    return std::string(s > 0 ? "+" : (s < 0 ? "-" : "")) + std::to_string(m) + suffix;
}

// Mate scores carry the sign on the distance: 99997 gives M3 and -99998 gives M-2.
std::string Node::toString(int s, bool pawnUnit)
{
    if (std::abs(s) < 99000) return quorvel::score2String(s, pawnUnit, 2);
    return "M" + std::to_string((s > 0 ? 100000 : -100000) - s);
}

std::string Node::getWDLString(bool flip) const
{
    if (!hasWDL()) return std::string();
    const uint8_t* w = (wdl[0] + wdl[1] + wdl[2]) ? wdl : oWdl;
    const int a = flip ? w[2] : w[0];
    const int b = flip ? w[0] : w[2];
    return std::to_string(a) + "/" + std::to_string(w[1]) + "/" + std::to_string(b);
}

std::string Node::computingString_standard(bool pawnUnit, bool flip, int) const
{
    std::string s = toString(flip ? -oScore : oScore, pawnUnit);
    if (depth || elapsed || nodes) {
        s += "/" + std::to_string(depth) + " " + std::to_string(elapsed) + " " + std::to_string(nodes);
    }
    return s + " " + getWDLString(flip);
}

}  // namespace dpa
