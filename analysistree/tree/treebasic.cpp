/*
 * Keeps an analysis tree's nodes in an owning list and an index by hash key, recomputes plies,
 * heights, scores and marks over the graph, and replays paths from the root onto boards. Paths may
 * join again through transpositions, so the walks rely on visited marks, levels or key sets to
 * end. updateNodeInfo rebuilds the derived values, while _limitNodes and _updateBestLine redo one
 * kind of mark. Navigation changes displaySequence and currentNode together, then refreshes
 * showBoard. tickWork runs one step of the work chosen by state and counts down to a pending save.
 */
#include "analysistree/tree/treebasic.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "analysistree/tree/loadwalks.h"
#include "analysistree/tree/treerecord.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/report/report.h"
#include "core/score/enginescore.h"

namespace dpa {

TreeBasic::TreeBasic(TreeRecord* record_) : record(record_)
{
    const std::string folder = TreeRecord::configFolder() + "vka";
    // Five numbered copies (1 .. 5), no daily ones.
    backupMng.setupBackup("quorvel-vka." + std::to_string(record ? record->idx : 0), folder, folder + "/bk", 6,
                          false);
    backupMng.dailyBackup = false;
    if (record) setJsonPath(record->getDataPath());
}

TreeBasic::~TreeBasic()
{
    // The listener goes first: taking eventMutex waits for a callback under way, so none runs
    // while the nodes are being deleted.
    setHappenedCallback(nullptr);
    reset();
    delete workBoard;
    delete showBoard;
}

// The index is the list size before the push, so idx always equals the place in nodeList. A second
// node with the same key takes over the entry in nodeIndex while the list still grows, which
// isValid notices by the differing sizes.
void TreeBasic::append(Node* node)
{
    node->idx = static_cast<uint32_t>(nodeList.size());
    nodeList.push_back(node);
    nodeIndex[node->hashKey] = node;
    _countNode(node, 1);
}

void TreeBasic::_countNode(const Node* n, int sign)
{
    // Closed and out-of-limit nodes have no share in the counts. A caller that changes such a mark
    // must therefore take the share away before setting it and add it after clearing it, as
    // limitNode does.
    if (n->flags & (Node::closed | Node::outOfLimit)) return;
    const uint64_t step = sign > 0 ? 1 : ~uint64_t(0);   // unsigned wrap: -1
    const bool evaluated = n->score != ScoreNull;
    if (evaluated) statusCounts.evaluated += step;
    if (n->children.empty()) {
        statusCounts.leaves += step;
        if (evaluated) statusCounts.evaluatedLeaves += step;
    }
}

void TreeBasic::_recount()
{
    statusCounts = StatusCounts();
    for (const Node* n : nodeList) _countNode(n, 1);
}

// The list owns the nodes, so everything else that points at them is emptied here too: index, path
// shown, current node, root and failures. Raising generation tells views that the nodes they knew
// are gone.
void TreeBasic::_deleteAll()
{
    for (Node* n : nodeList) delete n;
    nodeList.clear();
    nodeIndex.clear();
    displaySequence.clear();
    currentNode = nullptr;
    root = nullptr;
    computingCount = 0;
    evalCursor = 0;
    failures.clear();
    statusCounts = StatusCounts();
    ++generation;
}

void TreeBasic::reset()
{
    _deleteAll();
    state = 0;
    elapsedSeconds = 0;
    hasWdlData = false;
    // A save still counting down is dropped along with the tree.
    saveCountdown = -1;
}

void TreeBasic::_resetEvalCursor()
{
    evalCursor = 0;
}

void TreeBasic::clearVisitedFlags()
{
    for (Node* n : nodeList) n->clear(Node::visited);
}

bool TreeBasic::isValid() const
{
    if (nodeIndex.size() != nodeList.size()) return false;
    for (const Node* n : nodeList) {
        if (!n->isValid()) return false;
    }
    return true;
}

Node* TreeBasic::findNode(uint64_t key) const
{
    auto it = nodeIndex.find(key);
    return it == nodeIndex.end() ? nullptr : it->second;
}

// Expects an empty list, so that the root gets index 0; _finishLoad accepts the walks' values only
// when the root is the first node.
Node* TreeBasic::createRoot()
{
    if (!workBoard) workBoard = quorvel::createBoard(record->variant);
    workBoard->newGame(record->fen);
    auto* node = new Node;
    node->hashKey = workBoard->key();
    node->ply = 0;
    append(node);
    root = node;
    return node;
}

ChildLimit TreeBasic::childLimit() const
{
    return ChildLimit{record->top, record->topMode};
}

int TreeBasic::limitFor(size_t n) const
{
    return childLimit().of(n);
}

bool TreeBasic::_finishLoad(const LoadWalks& walks)
{
    // applyTo stands last because it writes to the nodes and must run only when the load left no
    // error and the root leads the list. When it serves, just the status counts remain to be made.
    if (loadError == 0 && record && root && !nodeList.empty() && root == nodeList.front() &&
        walks.applyTo(nodeList, maxPly)) {
        _recount();
        return true;
    }
    updateNodeInfo(true);
    _limitNodes();
    return false;
}

// Runs in passes that depend on each other: reset the derived fields, find levels and subtree
// sizes, sort the nodes by ply, then go bottom up for heights, scores and limits. Without a root
// only the counts are redone.
void TreeBasic::updateNodeInfo(bool propagate)
{
    if (!root) {
        _recount();
        return;
    }
    bool anyScore = false;
    const size_t count = nodeList.size();
    for (size_t i = 0; i < count; ++i) {
        // The nodes lie apart: each is asked for ahead of its turn.
        if (i + 16 < count) __builtin_prefetch(nodeList[i + 16], 1);
        Node* n = nodeList[i];
        n->idx = static_cast<uint32_t>(i);
        // A leaf gets its own stored score back, since an earlier propagation may have left
        // another value in score. Inner nodes take theirs from the children in the bottom-up pass.
        if (n->oScore != ScoreNull) {
            anyScore = true;
            if (n->children.empty()) {
                n->score = n->oScore;
                std::copy(n->oWdl, n->oWdl + 3, n->wdl);
            }
        }
        // Visited must be clear before the walk from the root, because a node still without it
        // afterwards is marked unreachable.
        n->clear(Node::visited);
        n->clear(Node::unreachable);
        n->clear(Node::bestLine);
        n->clear(Node::lowerPlyChild);
        n->ply = PlyUnknown;
        n->height = 0;
    }
    root->ply = 0;
    // Plies breadth first; a ply past the field's range still orders the
    // bottom-up pass, which takes each ply's nodes in list order.  On a big
    // tree they are found beside the subtree sizes: the breadth-first walk
    // reads only the links and indexes, the sizes' walk writes only the
    // marks and sizes.
    std::vector<uint32_t> level;
    if (count >= 100000) {
        std::thread plies;
        try {
            plies = std::thread([this, &level] { level = _levels(); });
        } catch (const std::system_error&) {
            // When the system gives no thread, the levels are found here instead; plies is then
            // not joinable and the join below is skipped.
            level = _levels();
        }
        root->updateNodeInfo();
        // The join must come before the first read of level, which the other thread assigns.
        if (plies.joinable()) plies.join();
    } else {
        root->updateNodeInfo();
        level = _levels();
    }
    root->set(Node::bestLine);
    root->set(Node::visited);
    maxPly = 0;
    // A counting sort by ply. For plies 0, 1, 1, 2 the counts, each stored one place up, are 0, 1,
    // 2, 1 and their running sums 0, 1, 3, 4: ply 1 starts at place 1 and ply 2 at place 3.
    std::vector<size_t> plyStart;   // per ply, then its first place in byPly
    std::vector<Node*> unreached;
    for (size_t i = 0; i < count; ++i) {
        if (i + 16 < count) __builtin_prefetch(nodeList[i + 16], 1);
        Node* n = nodeList[i];
        if (!n->has(Node::visited)) n->set(Node::unreachable);
        const uint32_t d = level[i];
        if (d == UINT32_MAX) {
            quorvel::report(quorvel::ReportKind::info, "Node with no ply " + std::to_string(n->idx));
            unreached.push_back(n);
            continue;
        }
        // The stored ply stops one short of PlyUnknown, so a very deep node is not taken for one
        // without a ply. The sort uses the full distance in level.
        n->ply = static_cast<uint16_t>(std::min<uint32_t>(d, PlyUnknown - 1));
        maxPly = std::max<uint32_t>(maxPly, d);
        if (plyStart.size() <= d + 1u) plyStart.resize(d + 2u, 0);
        ++plyStart[d + 1];
    }
    for (size_t p = 1; p < plyStart.size(); ++p) plyStart[p] += plyStart[p - 1];
    std::vector<Node*> byPly(count - unreached.size());
    {
        // A working copy of the starts: each entry moves on by one as a node is placed, which
        // keeps list order within a ply.
        std::vector<size_t> at(plyStart);
        for (size_t i = 0; i < count; ++i) {
            if (level[i] != UINT32_MAX) byPly[at[level[i]]++] = nodeList[i];
        }
    }

    // Bottom up: heights (unreachable nodes count as the deepest), the
    // children of lower ply, and with scores the propagation and limits.
    auto heightAndLowerPly = [](Node* n) {
        // A leaf has height 1 and a parent one more than its highest child, so a parent of leaves
        // has 2. A child not yet handled, as with a link back to a lower ply, still has height 0
        // and adds nothing; if all children are like that, the node's height stays 0.
        uint16_t h = 0;
        bool lower = false;
        for (const auto& c : n->children) {
            h = std::max(h, c.node->height);
            lower = lower || c.node->ply < n->ply;
        }
        if (lower) n->set(Node::lowerPlyChild);
        if (n->children.empty()) n->height = 1;
        else if (h > 0) n->height = static_cast<uint16_t>(std::min<int>(h + 1, 65535));
    };
    // Unreachable nodes come first, so a reachable node is never waiting for their heights. They
    // get no propagated score here.
    for (Node* n : unreached) heightAndLowerPly(n);
    for (size_t k = byPly.size(); k-- > 0;) {
        if (k >= 16) __builtin_prefetch(byPly[k - 16]);
        if (k >= 8) __builtin_prefetch(byPly[k - 8]->children.data());
        Node* n = byPly[k];
        heightAndLowerPly(n);
        // A closed node keeps the score it has, and a leaf has no children to take one from.
        if (!anyScore || n->isClosed() || n->children.empty()) continue;
        n->propagateScoreFromChildren(propagate);
        if (!propagate) continue;
        // A child with several parents ends with the mark given by the parent handled last, which
        // is the one of lowest ply.
        const size_t limit = static_cast<size_t>(limitFor(n->children.size()));
        for (size_t i = 0; i < n->children.size(); ++i) {
            if (i < limit) n->children[i].node->clear(Node::outOfLimit);
            else n->children[i].node->set(Node::outOfLimit);
        }
    }
    if (anyScore && propagate) setBestLine(root, std::set<Node*>());
    // Counted last, because both scores and outOfLimit marks may have changed above.
    _recount();
}

// A node gets its level when it is first queued, which is its shortest distance from the root.
// That also keeps it from being queued twice, so loops end and the reserved room is enough.
std::vector<uint32_t> TreeBasic::_levels()
{
    // The caller has numbered the list.
    std::vector<uint32_t> level(nodeList.size(), UINT32_MAX);
    if (!root) return level;
    level[root->idx] = 0;
    std::vector<Node*> queue;
    queue.reserve(nodeList.size());
    queue.push_back(root);
    for (size_t head = 0; head < queue.size(); ++head) {
        // Child arrays are fetched eight nodes ahead and the children themselves four ahead,
        // because the array must have arrived before its links can be read.
        if (head + 8 < queue.size()) __builtin_prefetch(queue[head + 8]->children.data());
        if (head + 4 < queue.size()) {
            for (const auto& c : queue[head + 4]->children) __builtin_prefetch(c.node);
        }
        Node* n = queue[head];
        const uint32_t next = level[n->idx] + 1;
        for (const auto& c : n->children) {
            if (level[c.node->idx] == UINT32_MAX) {
                level[c.node->idx] = next;
                queue.push_back(c.node);
            }
        }
    }
    return level;
}

// Only adds marks; old ones must be cleared by the caller. The path holds the nodes already
// passed, so a line that returns to one of them through a transposition stops there instead of
// running round for ever.
void TreeBasic::setBestLine(Node* node, std::set<Node*> path)
{
    while (node && node->score != ScoreNull && !path.count(node)) {
        node->set(Node::bestLine);
        path.insert(node);
        // The best child the user has not ignored: children are sorted by
        // score, ignored ones included.
        Node* next = nullptr;
        for (const auto& c : node->children) {
            if (!c.node->isClosed()) {
                next = c.node;
                break;
            }
        }
        node = next;
    }
}

void TreeBasic::_updateBestLine()
{
    for (Node* n : nodeList) n->clear(Node::bestLine);
    if (!root) return;
    // Marked here because setBestLine skips a root that has no score.
    root->set(Node::bestLine);
    setBestLine(root, std::set<Node*>());
}

void TreeBasic::limitNodes()
{
    std::lock_guard<std::mutex> guard(treeMutex);
    _limitNodes();
}

void TreeBasic::_limitNodes()
{
    if (!root || !record) return;
    // Counted in the same pass; the walk below corrects the nodes it marks.
    statusCounts = StatusCounts();
    // The marks are cleared before counting, so every node that is not closed starts as counted.
    // limitNode then takes away the ones it cuts.
    for (Node* n : nodeList) {
        n->clear(Node::outOfLimit);
        n->clear(Node::visited);
        _countNode(n, 1);
    }
    // With expandingMode 0 nothing is limited and all marks stay clear.
    if (record->expandingMode != 0) limitNode(root);
}

// Walks down from start through the children within the limit. With a limit of 3 and five
// children, children 0 to 2 are kept and followed, 3 and 4 are marked and not followed. The
// visited marks must be clear beforehand.
void TreeBasic::limitNode(Node* start)
{
    std::vector<Node*> stack{start};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        const size_t limit = static_cast<size_t>(limitFor(n->children.size()));
        // Reversed so that the first child is walked first.
        for (size_t i = n->children.size(); i-- > 0;) {
            Node* c = n->children[i].node;
            if (i < limit) {
                if (c->has(Node::outOfLimit)) {
                    // The mark is cleared before counting and, in the other branch, set after it,
                    // since _countNode ignores a marked node.
                    c->clear(Node::outOfLimit);
                    _countNode(c, 1);
                }
                if (c->flag_canVisit()) stack.push_back(c);
            } else if (!c->has(Node::outOfLimit)) {
                _countNode(c, -1);
                c->set(Node::outOfLimit);
            }
        }
    }
}

// Mode 0 keeps the first value children, mode 1 the first value percent, any other mode those
// scoring at least value. Nodes below an excluded child are not walked from it, so they carry no
// mark unless another path reaches them.
void TreeBasic::limitNodesForBook(int mode, int value)
{
    for (Node* n : nodeList) {
        n->clear(Node::bookExcluded);
        n->clear(Node::visited);
    }
    if (!root) return;
    std::vector<Node*> stack{root};
    root->set(Node::visited);
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        const size_t count = n->children.size();
        for (size_t i = 0; i < count; ++i) {
            Node* c = n->children[i].node;
            bool selected;
            // The count and percent modes keep at least one child: 30 percent of 7 gives 2, and 10
            // percent of 5 gives 0, raised to 1. The product is taken in 64 bits so that it cannot
            // overflow.
            if (mode == 0) selected = i < static_cast<size_t>(std::max(value, 1));
            else if (mode == 1) selected = i < static_cast<size_t>(std::max<int64_t>(int64_t(value) * int64_t(count) / 100, 1));
            else selected = c->score != ScoreNull && c->score >= value;
            if (selected) {
                c->clear(Node::bookExcluded);
                if (c->flag_canVisit()) stack.push_back(c);
            } else {
                c->set(Node::bookExcluded);
            }
        }
    }
}

// ---- navigation ----

bool TreeBasic::moveFirst()
{
    std::lock_guard<std::mutex> guard(treeMutex);
    _moveFirst();
    return currentNode != nullptr;
}

void TreeBasic::_moveFirst()
{
    displaySequence.clear();
    // On an empty tree root is null, so there is no current node and moveFirst returns false.
    currentNode = root;
    _updateShowBoard();
}

bool TreeBasic::moveForward(unsigned i)
{
    std::lock_guard<std::mutex> guard(treeMutex);
    if (currentNode && i < currentNode->children.size()) {
        displaySequence.push_back(currentNode->children[i]);
        currentNode = displaySequence.back().node;
        _updateShowBoard();
    }
    // True also when i is past the last child and the position stayed as it was.
    return true;
}

bool TreeBasic::moveForwardByKey(uint64_t key)
{
    std::lock_guard<std::mutex> guard(treeMutex);
    if (!currentNode) return false;
    for (const auto& c : currentNode->children) {
        if (c.node->hashKey != key) continue;
        displaySequence.push_back(c);
        currentNode = c.node;
        _updateShowBoard();
        return true;
    }
    return false;
}

bool TreeBasic::updateBoardByKey(quorvel::BoardCore* board, uint64_t key, bool withScores) const
{
    std::lock_guard<std::mutex> guard(treeMutex);
    Node* node = findNode(key);
    return node && board && _replay(board, node, withScores);
}

bool TreeBasic::movePrev()
{
    std::lock_guard<std::mutex> guard(treeMutex);
    if (!displaySequence.empty()) displaySequence.pop_back();
    // The node of the step before, not some parent: with transpositions the
    // first parent need not be on the path the board shows.
    currentNode = displaySequence.empty() ? root : displaySequence.back().node;
    _updateShowBoard();
    return currentNode != nullptr;
}

bool TreeBasic::setDisplaySequence(const Step& step)
{
    std::lock_guard<std::mutex> guard(treeMutex);
    // The step is taken as given: the caller must pass one that leads on from the current node, or
    // the replay from the root will not fit.
    displaySequence.push_back(step);
    currentNode = step.node;
    _updateShowBoard();
    return true;
}

void TreeBasic::updateShowBoard()
{
    std::lock_guard<std::mutex> guard(treeMutex);
    _updateShowBoard();
}

void TreeBasic::_updateShowBoard()
{
    if (!record) return;
    // A board is made for one variant, so it is replaced when the record's variant differs.
    if (!showBoard || showBoard->variant != record->variant) {
        delete showBoard;
        showBoard = quorvel::createBoard(record->variant);
    }
    updateBoard(showBoard, displaySequence, true);
    if (currentNode) {
        // Expandable means that some legal move has no child yet: 3 children against 20 legal
        // moves sets it, 20 against 20 leaves it clear. The moves are generated on showBoard, so
        // the replay above must come first.
        currentNode->clear(Node::expandable);
        std::vector<quorvel::MoveFull> moves;
        showBoard->genLegalOnly(moves, showBoard->side);
        if (currentNode->children.size() < moves.size()) currentNode->set(Node::expandable);
    }
}

// Searches from the node up through its parents, lowest ply first, and backs out of dead ends
// until it meets the root. keySet holds the keys on the path being tried, so a loop is not
// entered; keys the caller puts in beforehand are avoided as well. For the root itself the path is
// empty and the result true.
bool TreeBasic::getMoveSequence(Node* node, std::vector<Step>& sequence, std::set<uint64_t>& keySet) const
{
    if (!node) return false;
    struct Frame {
        Node* node;
        std::vector<Node*> candidates;
        size_t next;
    };
    auto byPly = [](Node* n) {
        std::vector<Node*> c(n->parents.begin(), n->parents.end());
        std::stable_sort(c.begin(), c.end(), [](const Node* a, const Node* b) { return a->ply < b->ply; });
        return c;
    };
    std::vector<Frame> frames;
    std::vector<Step> steps;   // from the node back towards the root
    frames.push_back({node, byPly(node), 0});
    while (!frames.empty()) {
        Frame& f = frames.back();
        if (f.node == root) {
            sequence.insert(sequence.begin(), steps.rbegin(), steps.rend());
            return true;
        }
        if (f.next >= f.candidates.size()) {
            // The first frame has no step and no key of its own to take back; every later frame
            // added one of each.
            if (frames.size() > 1) {
                keySet.erase(f.node->hashKey);
                steps.pop_back();
            }
            frames.pop_back();
            continue;
        }
        Node* p = f.candidates[f.next++];
        if (keySet.count(p->hashKey)) continue;
        const MoveNode* link = nullptr;
        for (const auto& c : p->children) {
            if (c.node == f.node) {
                link = &c;
                break;
            }
        }
        if (!link) continue;
        keySet.insert(p->hashKey);
        steps.push_back(Step(link->move, f.node));
        // push_back may move the frames, so f must not be used after this.
        frames.push_back({p, byPly(p), 0});
    }
    return false;
}

void TreeBasic::updateBoard(quorvel::BoardCore* board, const std::vector<Step>& sequence, bool withScores) const
{
    board->newGame(record->fen);
    for (const auto& step : sequence) {
        const int from = step.move.from;
        // A step that starts off the board or on an empty square is skipped, and the replay goes
        // on with the next.
        if (from < 0 || from >= static_cast<int>(board->pieces.size()) || board->pieces[from].isEmpty()) continue;
        if (!withScores) {
            board->make(board->createFullMove(from, step.move.dest, step.move.promotion));
            continue;
        }
        if (!board->checkMake(from, step.move.dest, step.move.promotion)) continue;
        const Node* n = step.node;
        if (!n || n->score == ScoreNull) continue;
        quorvel::EngineScore es;
        // Scores beyond 99000 either way stand for a mate, stored as 100000 less the distance. So
        // 99996 becomes mating with 4 and -99997 mating with -3, while 99000 is still a plain
        // score.
        if (std::abs(n->score) <= 99000) {
            es.score = n->score;
        } else {
            es.mating = true;
            es.score = 100000 - std::abs(n->score);
            if (n->score < 0) es.score = -es.score;
        }
        if (n->hasWDL()) {
            es.win = n->wdl[0];
            es.draw = n->wdl[1];
            es.loss = n->wdl[2];
            es.wdlText = std::to_string(es.win) + " " + std::to_string(es.draw) + " " + std::to_string(es.loss);
        }
        std::lock_guard<std::mutex> guard(board->dataMutex);
        if (!board->histList.empty()) board->histList.back().engineScores.push_back(es);
    }
}

bool TreeBasic::updateBoard(quorvel::BoardCore* board, Node* node, bool withScores) const
{
    return _replay(board, node, withScores);
}

bool TreeBasic::_replay(quorvel::BoardCore* board, Node* node, bool withScores) const
{
    std::vector<Step> sequence;
    std::set<uint64_t> keys;
    if (getMoveSequence(node, sequence, keys)) {
        updateBoard(board, sequence, withScores);
        return true;
    }
    // With no path to the root the board is left at the record's starting position, not at what it
    // showed before.
    board->newGame(record->fen);
    return false;
}

// ---- branches ----

void TreeBasic::branchInfo(Node* node, bool& includesRoot, uint64_t& nodeCount, uint64_t& evaluatedCount,
                           uint64_t& outerParents)
{
    includesRoot = false;
    nodeCount = evaluatedCount = outerParents = 0;
    if (!node) return;
    std::lock_guard<std::mutex> guard(treeMutex);
    clearVisitedFlags();
    node->visitSubNodes();
    includesRoot = root && root->has(Node::visited);
    for (Node* n : nodeList) {
        if (!n->has(Node::visited)) continue;
        ++nodeCount;
        if (n->oScore != ScoreNull) ++evaluatedCount;
        // Counts links, not distinct parents: a node with three parents of which one is in the
        // branch adds 2. A node with a single parent adds nothing, so the branch's own ordinary
        // link to the tree does not show up.
        if (n->parents.size() >= 2) {
            for (Node* p : n->parents) {
                if (!p->has(Node::visited)) ++outerParents;
            }
        }
    }
}

// Deletes everything reachable downwards from the node, including positions that other branches
// also lead to. The visited marks decide what goes, so they must stay untouched until the last
// link is cut.
unsigned TreeBasic::removeBranch(Node* node)
{
    if (!node) return 0;
    std::lock_guard<std::mutex> guard(treeMutex);
    clearVisitedFlags();
    node->visitSubNodes();
    unsigned removed = 0;
    // A link can lead back up to the root, and then the whole tree goes. The returned number is
    // that of the old nodes; the fresh root is not counted.
    if (root && root->has(Node::visited)) {
        removed = static_cast<unsigned>(nodeList.size());
        _deleteAll();
        // A fresh root, so that the tree stays usable.
        createRoot();
        _moveFirst();
    } else {
        // The path shown is cut before its first deleted node.
        for (size_t i = 0; i < displaySequence.size(); ++i) {
            if (displaySequence[i].node->has(Node::visited)) {
                displaySequence.resize(i);
                break;
            }
        }
        if (currentNode && currentNode->has(Node::visited)) {
            currentNode = displaySequence.empty() ? root : displaySequence.back().node;
        }
        for (Node* n : nodeList) {
            if (!n->has(Node::visited)) continue;
            // Only parents that stay need their child link removed; the lists of deleted parents
            // go with them.
            for (Node* p : n->parents) {
                if (p->has(Node::visited)) continue;
                auto& ch = p->children;
                for (auto it = ch.begin(); it != ch.end(); ++it) {
                    if (it->node == n) {
                        ch.erase(it);
                        break;
                    }
                }
            }
        }
        std::vector<Node*> kept;
        kept.reserve(nodeList.size());
        std::vector<Node*> doomed;
        for (Node* n : nodeList) {
            if (n->has(Node::visited)) doomed.push_back(n);
            else kept.push_back(n);
        }
        // Kept nodes forget deleted parents.
        for (Node* n : kept) {
            // This reads the marks of the deleted parents and so has to run before the loop that
            // frees them.
            n->parents.erase(std::remove_if(n->parents.begin(), n->parents.end(),
                                            [](const Node* p) { return p->has(Node::visited); }),
                             n->parents.end());
        }
        for (Node* n : doomed) {
            nodeIndex.erase(n->hashKey);
            delete n;
            ++removed;
        }
        nodeList.swap(kept);
        computingCount = 0;
        // Failures are keyed by node address, which a later node could be given again.
        failures.clear();
        for (size_t i = 0; i < nodeList.size(); ++i) {
            // The list has closed up, so every index is renewed; evalCursor, a place in the old
            // list, starts again below for the same reason.
            nodeList[i]->idx = static_cast<uint32_t>(i);
            if (nodeList[i]->has(Node::computing)) ++computingCount;
        }
        ++generation;
        _resetEvalCursor();
        _updateShowBoard();
    }
    // Called with treeMutex still held, so an implementation must use the underscore forms and not
    // lock it again.
    after_expand(true);
    return removed;
}

// ---- saving ----

void TreeBasic::requestSave(int ticks)
{
    int expected = -1;
    // Never brought forward nor put back.
    while (saveCountdown.load() < 0) {
        // The weak exchange may fail without cause, hence the loop, and a failure overwrites
        // expected, hence its reset. With 5 ticks pending, a request for 2 leaves the 5.
        if (saveCountdown.compare_exchange_weak(expected, ticks)) return;
        expected = -1;
    }
}

void TreeBasic::updateEngineStats(const quorvel::EngineScore& score, uint64_t timeMs, uint64_t idleMs,
                                  uint64_t crashes)
{
    std::lock_guard<std::mutex> guard(statsMutex);
    ++engineHits;
    // A negative count is taken as 0, since converted to unsigned it would add a huge number.
    engineNodes += static_cast<uint64_t>(std::max<int64_t>(score.nodes, 0));
    engineDepths += static_cast<uint64_t>(std::max(score.depth, 0));
    engineTime += timeMs;
    engineIdle += idleMs;
    engineCrashes += crashes;
}

int TreeBasic::getElapsedTimeInSecond() const
{
    int s = elapsedSeconds;
    // While computing, the current stretch is added in whole seconds: 60 stored and 2500 ms
    // running give 62.
    if (state > 4) s += static_cast<int>(measure_elapse_current_diff() / 1000);
    return s;
}

void TreeBasic::setHappenedCallback(HappenedCallback callback)
{
    std::lock_guard<std::mutex> guard(eventMutex);
    happenedCallback = std::move(callback);
}

void TreeBasic::logHappend(Event event)
{
    std::lock_guard<std::mutex> guard(eventMutex);
    // The listener runs with eventMutex held, so it must not call logHappend or
    // setHappenedCallback on this tree.
    if (happenedCallback) happenedCallback(event);
}

void TreeBasic::tickWork()
{
    switch (state.load()) {
    case 1: load(); break;
    case 2: process_verify(); break;
    case 5: process_expand(); break;
    case 6: process_evaluate(); break;
    default: break;
    }
    if (!running) {
        // A tree given up ends after the step under way, its pending save
        // written first.
        if (saveCountdown >= 0) save();
        // State 7 is what isSafeToDelete waits for, so it is set after the last save, when this
        // thread has finished with the tree.
        state = 7;
        return;
    }
    // A request for 2 ticks counts 2, 1, 0 and saves on the third pass. The exchange lowers the
    // value only if it is still the one read, so a change made meanwhile by another thread is not
    // overwritten.
    int countdown = saveCountdown;
    if (countdown < 0) return;
    if (countdown == 0) save();
    else saveCountdown.compare_exchange_strong(countdown, countdown - 1);
}

}  // namespace dpa
