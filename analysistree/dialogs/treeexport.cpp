/*
 * Selects moves in an analysis tree and turns the positions they reach into Polyglot entries, PGN
 * games or FEN lines. exportTree holds the tree's lock while limitNodesForBook makes the selection
 * and one walk over nodeList copies the results into texts or entries. Sorting and writing follow
 * without the lock, the text formats through replaceFile and a filled book through its own save.
 * One scratch board serves the whole walk, and updateBoard must bring it to a node before anything
 * is read from it.
 */
#include "analysistree/dialogs/treeexport.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "analysistree/dialogs/replacefile.h"
#include "analysistree/tree/treebasic.h"
#include "analysistree/tree/treerecord.h"
#include "book/polyglot/bookpolyglot.h"
#include "core/base/types.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/text/pgnwriter.h"

namespace dpaexport {

namespace {

bool writeTexts(const std::string& path, const std::vector<std::string>& texts)
{
    return replaceFile(path, [&](std::ostream& out) {
        for (const std::string& t : texts) out << t;
    });
}

// The tags every game carries, then the position tags as the PGN writer
// puts them: Variant for Chess960, FEN and SetUp for another start.
std::string gameText(int64_t number, const quorvel::BoardCore& board)
{
    // The leading line feed sets a game apart from the one before it.
    std::string text = "\n" + quorvel::pgnTagLine("Event", std::to_string(number)) +
                       quorvel::pgnTagLine("Site", "?") + quorvel::pgnTagLine("Date", "????.??.??") +
                       quorvel::pgnTagLine("White", "?") + quorvel::pgnTagLine("Black", "?") +
                       quorvel::pgnTagLine("Result", "*");
    if (board.variant == quorvel::ChessVariant::chess960)
        text += quorvel::pgnTagLine("Variant", quorvel::chessVariant2String(board.variant));
    if (!board.startFen.empty())
        text += quorvel::pgnTagLine("FEN", board.startFen) + quorvel::pgnTagLine("SetUp", "1");
    // The termination marker makes each game complete for PGN readers.
    text += "\n" +
            board.toMoveListString(quorvel::Notation::san, quorvel::moveFormat, 10000, true,
                                   quorvel::CommentComputerInfoType::none, false, 1) +
            " *\n";
    return text;
}

}  // namespace

// Squares are numbered eight to a rank. From 60 to 62 both share rank index 7 and lie 2 files
// apart, so it is a castling; 60 to 61 counts only on Chess960 with an own piece there; 60 to 52
// changes rank and is refused at once.
bool isCastling(int from, int dest, bool chess960, bool ownPieceAtDest)
{
    if (from / 8 != dest / 8) return false;
    const int files = std::abs(from % 8 - dest % 8);
    return files >= 2 || (chess960 && files == 1 && ownPieceAtDest);
}

Result exportTree(dpa::TreeBasic& tree, const Options& options)
{
    Result result;
    std::vector<std::string> texts;
    // Entries gathered first and fed to the book in its order: inserting
    // a million keys at random places would move the array each time.
    std::vector<quorvel::BookPolyglotItem> entries;
    const quorvel::ChessVariant variant = tree.record->variant;
    const bool chessFamily = quorvel::isChessFamily(variant);
    {
        // The walk below reads the flags of this selection, so a single lock has to span both.
        std::lock_guard<std::mutex> guard(tree.treeMutex);
        tree.limitNodesForBook(options.mode, options.value);
        std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(variant));
        for (dpa::Node* n : tree.nodeList) {
            // Only what the selection walk reached: below an unselected move
            // nothing is chosen.
            if (!n->has(dpa::Node::visited) || n->has(dpa::Node::bookExcluded)) continue;
            if (options.type == BookType::polyglot) {
                std::vector<const dpa::MoveNode*> moves;
                for (const dpa::MoveNode& c : n->children) {
                    if (!c.node->has(dpa::Node::bookExcluded)) moves.push_back(&c);
                }
                // An entry needs a move, so a node with no chosen child gives none. The root may
                // give entries here, unlike in the text formats.
                if (moves.empty() || n->ply < options.minPly) continue;
                if (!tree.updateBoard(board.get(), n, false)) continue;
                const int count = static_cast<int>(moves.size());
                for (int i = 0; i < count; ++i) {
                    const quorvel::MoveFull& m = moves[static_cast<size_t>(i)]->move;
                    bool castled = false;
                    if (chessFamily && m.piece.type == quorvel::KING) {
                        // The board stands before the move, so the target square still shows the
                        // piece the king would land on.
                        const quorvel::Piece& at = board->pieces[static_cast<size_t>(m.dest)];
                        castled = isCastling(m.from, m.dest, variant == quorvel::ChessVariant::chess960,
                                             !at.isEmpty() && at.side == m.piece.side);
                    }
                    quorvel::BookPolyglotItem item;
                    item.key = n->hashKey;
                    item.move = quorvel::BookPolyglotItem::fromMove(m, castled, variant);
                    // Weights fall by 5 in the order of the children: three chosen moves get 15,
                    // 10 and 5. The cap keeps a very long list within 16 bits before the cast.
                    item.weight = static_cast<uint16_t>(std::min(5 * (count - i), 65535));
                    item.learn = 0;
                    entries.push_back(item);
                }
                continue;
            }
            // The start position itself makes no game or line. leavesOnly matters only for the
            // text formats, and a node with any child, chosen or not, is no leaf.
            if (n == tree.root || n->ply < options.minPly || (options.leavesOnly && !n->children.empty()))
                continue;
            // Checked moves: the move text needs what a checked move records.
            if (!tree.updateBoard(board.get(), n, true)) continue;
            if (options.type == BookType::pgn) {
                texts.push_back(gameText(static_cast<int64_t>(texts.size()) + 1, *board));
            } else {
                std::string fen = board->getFen(false, false);
                if (!fen.empty()) texts.push_back(fen + "\n");
            }
        }
    }
    if (options.type == BookType::polyglot) {
        // Ascending keys, and within a key the heavier move first; equal entries keep the order of
        // the walk.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const quorvel::BookPolyglotItem& a, const quorvel::BookPolyglotItem& b) {
                             return a.key != b.key ? a.key < b.key : a.weight > b.weight;
                         });
        quorvel::BookPolyglot book;
        book.extendDataBuffer(static_cast<int>(entries.size()));
        for (const auto& e : entries) book.update(e.key, e.move, e.weight, 0, true, false);
        result.items = book.itemCount();
        if (result.items) {
            book.path = options.path;
            result.written = book.save();
        } else {
            // No text is gathered for a book, so an empty selection writes an empty file.
            result.written = writeTexts(options.path, texts);
        }
    } else {
        result.items = static_cast<int64_t>(texts.size());
        result.written = writeTexts(options.path, texts);
    }
    // The count covers only what reached the target, so a failed write reports none.
    if (!result.written) result.items = 0;
    return result;
}

}  // namespace dpaexport
