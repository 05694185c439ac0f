// The recursive-descent parser of the query language and the whole-query
// evaluation.
#include "gamedb/pql/parser.h"

#include <cctype>
#include <cstring>
#include <set>
#include <utility>

#include "core/base/leadingpieces.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/board/chessboard.h"
#include "gamedb/pql/operators.h"

namespace kelbo {

using quorvel::BoardCore;

namespace {

// Indexed by ParseError, so the order must follow that enum.
const char* const errorMessages[] = {
    "none", "no input", "wrong lexical", "missing condition", "missing comparison",
    "missing term", "missing factor", "missing close bracket", "input invalid"};

bool isBracket(const LexWord& w, const char* b) { return w.is(LexBracket, b); }

// Pieces of every occupied square of source go onto the same square of target.
void overlay(BoardCore* target, const BoardCore* source)
{
    const size_t n = std::min(target->pieces.size(), source->pieces.size());
    for (size_t s = 0; s < n; s++) {
        // A later source wins on a square both occupy; empty squares leave the target as it was,
        // which lets several FEN strings build one pattern.
        if (!source->pieces[s].isEmpty()) target->pieces[s] = source->pieces[s];
    }
}

// What is wrong with a FEN string of a query, empty when nothing. A position
// to find needs its first four fields (the counters play no part, and an EPD
// line's operations may follow); a pattern uses the placement alone. A text
// the board cannot read would otherwise stand for whatever the board kept.
std::string fenProblem(const BoardCore* board, const std::string& text, bool placementOnly)
{
    std::string_view fields[4];
    const size_t count = quorvel::leadingPieces(text, fields, placementOnly ? 1 : 4);
    std::string fen;
    for (size_t i = 0; i < count; i++) fen += (i ? " " : "") + std::string(fields[i]);
    if (placementOnly) fen += " w";
    return board->fenTextError(fen);
}

bool hasPiece(const BoardCore* board)
{
    for (const auto& p : board->pieces) {
        if (!p.isEmpty()) return true;
    }
    return false;
}

}  // namespace

Parser::Parser() = default;

Parser::~Parser()
{
    deleteTree(root);
    delete queryBoard;
    delete patternBoard;
}

// Children go first, because the node that points to them is gone afterwards. The recursion is as
// deep as the tree, one reason for the level bound.
void Parser::deleteTree(Node* node) const
{
    if (!node) return;
    deleteTree(node->left);
    deleteTree(node->right);
    delete node;
}

std::string Parser::getErrorString() const
{
    auto e = static_cast<int>(error);
    return e >= 0 && e <= ParseErrorInputInvalid ? errorMessages[e] : "unknown";
}

void Parser::fail(ParseError code, int offset)
{
    if (error != ParseErrorNone) return;   // the first failure is the one reported
    error = code;
    errorOffset = offset;
}

int Parser::offsetAt(size_t pos) const
{
    return pos < tokens.size() ? tokens[pos].offset : queryLength;
}

bool Parser::tooDeep(const Node* node, int offset)
{
    if (!node || node->levels <= MaxLevels) return false;
    fail(ParseErrorInputInvalid, offset);
    return true;
}

bool Parser::parse(quorvel::ChessVariant variant_, const char* query)
{
    // Everything from an earlier parse goes first. The error must be cleared before lexParse,
    // whose loop runs only while there is none, and the boards must be made before the items,
    // which load their FEN strings into them.
    deleteTree(root);
    root = nullptr;
    error = ParseErrorNone;
    errorOffset = -1;
    bracketDepth = 0;
    variant = variant_;
    queryLength = query ? static_cast<int>(std::strlen(query)) : 0;

    delete queryBoard;
    delete patternBoard;
    queryBoard = quorvel::createBoard(variant);
    patternBoard = quorvel::createBoard(variant);

    tokens = lexParse(query);
    if (error != ParseErrorNone) return false;
    if (tokens.empty()) {
        fail(ParseErrorNoInput, 0);
        return false;
    }

    // Items joined by "and" / "or", grouped to the right.
    std::vector<Node*> items, ops;
    size_t pos = 0;
    while (error == ParseErrorNone) {
        const size_t start = pos;
        Node* item = parse_item(pos);
        // Stored before the error is looked at: an item may come back half built, and through the
        // list it reaches the tree that gets freed.
        if (item) items.push_back(item);
        if (error != ParseErrorNone) break;
        if (!item) {
            fail(ParseErrorInputInvalid, offsetAt(start));
            break;
        }
        // Item i stands i + 1 levels down, i + 2 once an operator follows it.
        if (static_cast<int>(items.size()) - 1 + item->levels > MaxLevels) {
            fail(ParseErrorInputInvalid, offsetAt(start));
            break;
        }
        if (pos >= tokens.size()) break;
        const LexWord& w = tokens[pos];
        if (w.type != LexAnd && w.type != LexOr) {
            // Words after the last item would otherwise be dropped unread.
            fail(ParseErrorInputInvalid, w.offset);
            break;
        }
        // The operator pushes the last item one level down. With three items, the last of height
        // 2, the bottom would be at level 3 + 2 = 5, against 4 without the operator.
        if (static_cast<int>(items.size()) + item->levels > MaxLevels) {
            fail(ParseErrorInputInvalid, w.offset);
            break;
        }
        ops.push_back(new Node(variant, w));
        pos++;
        if (pos >= tokens.size()) {
            fail(ParseErrorMissingCondition, queryLength);
            break;
        }
    }
    // Done on failure too: root then owns the partial tree until the next parse or the destructor
    // deletes it. "and" and "or" have equal rank here, so "a or b and c" is a or (b and c), and "a
    // and b or c" is a and (b or c).
    root = foldRight(items, ops);

    if (error != ParseErrorNone) return false;
    if (!root || !root->isValid()) {
        fail(ParseErrorInputInvalid, 0);
        return false;
    }
    return true;
}

// Builds from the end so that setChildren sees finished heights: items a, b, c with two operators
// give op1(b, c), then op0(a, op1). If the last operator never got its item, the lists are equally
// long and tail starts null; the nodes still land in one tree. Two empty lists give null.
Node* Parser::foldRight(std::vector<Node*>& items, std::vector<Node*>& ops)
{
    Node* tail = items.size() > ops.size() ? items.back() : nullptr;
    for (size_t i = ops.size(); i-- > 0;) {
        ops[i]->setChildren(i < items.size() ? items[i] : nullptr, tail);
        tail = ops[i];
    }
    return tail;
}

bool Parser::evaluate(const quorvel::BitboardBase* position) const
{
    return root && position && root->evaluate(position) != 0;
}

Node* Parser::parse_item(size_t& pos)
{
    // A parser whose first token does not fit returns null with pos and error untouched, so the
    // next may try. A null with an error set ends the search.
    if (Node* n = parse_condition(pos)) return n;
    if (error != ParseErrorNone) return nullptr;
    if (Node* n = parse_fenstring(pos)) return n;
    return parse_pattern(pos);
}

Node* Parser::parse_condition(size_t& pos)
{
    Node* fen = parse_fenclause(pos);
    // A node may come back together with an error; the caller takes it over either way, so nothing
    // built is lost.
    if (fen || error != ParseErrorNone) return fen;

    Node* first = parse_expression(pos);
    if (!first || error != ParseErrorNone) return first;

    // Right-grouped like the items of a query, with the same level bound.
    std::vector<Node*> items{first}, ops;
    // "1 < 2 < 3" becomes 1 < (2 < 3): the right side gives 1, and 1 < 1 gives 0.
    while (pos < tokens.size() && tokens[pos].type == LexComparison) {
        if (static_cast<int>(items.size()) + items.back()->levels > MaxLevels) {
            fail(ParseErrorInputInvalid, tokens[pos].offset);
            break;
        }
        ops.push_back(new Node(variant, tokens[pos]));
        pos++;
        if (pos >= tokens.size()) {
            fail(ParseErrorMissingComparison, queryLength);
            break;
        }
        const size_t start = pos;
        Node* next = parse_expression(pos);
        if (next) items.push_back(next);
        if (error != ParseErrorNone) break;
        if (!next) {
            fail(ParseErrorInputInvalid, offsetAt(start));
            break;
        }
        // The new expression hangs one level below the last comparison: one comparison and a
        // height of 2 make 3 levels.
        if (static_cast<int>(ops.size()) + next->levels > MaxLevels) {
            fail(ParseErrorInputInvalid, offsetAt(start));
            break;
        }
    }
    return foldRight(items, ops);
}

Node* Parser::parse_fenclause(size_t& pos)
{
    if (pos >= tokens.size() || !tokens[pos].is(LexWordType, "fen")) return nullptr;
    const int at = tokens[pos].offset;
    // The first entry must be a FEN string, so a finished clause has at least one key, which
    // isValid requires. The bound on pos + 2 is tested before the two tokens are read.
    if (tokens.size() < 4 || pos + 2 >= tokens.size() || !isBracket(tokens[pos + 1], "[")
        || tokens[pos + 2].type != LexFenString) {
        fail(ParseErrorInputInvalid, at);
        return nullptr;
    }
    auto* node = new Node(variant, tokens[pos]);
    node->kind = NodeFenSet;
    // Separators such as commas are passed over. Keys go into a set, so a position listed twice
    // counts once.
    for (pos += 2; pos < tokens.size(); pos++) {
        const LexWord& w = tokens[pos];
        if (isBracket(w, "]")) {
            pos++;
            break;
        }
        if (w.type == LexFenString) {
            if (!fenProblem(queryBoard, w.text, false).empty()) {
                fail(ParseErrorInputInvalid, w.offset);
                return node;
            }
            queryBoard->newGame(w.text);
            node->hashKeys.insert(queryBoard->hashKey);
        }
    }
    return node;
}

// A bare FEN string is a set of one key. It is checked before the node is made, so the failing
// path has nothing to free.
Node* Parser::parse_fenstring(size_t& pos)
{
    if (pos >= tokens.size() || tokens[pos].type != LexFenString) return nullptr;
    if (!fenProblem(queryBoard, tokens[pos].text, false).empty()) {
        fail(ParseErrorInputInvalid, tokens[pos].offset);
        return nullptr;
    }
    auto* node = new Node(variant, tokens[pos]);
    node->kind = NodeFenSet;
    queryBoard->newGame(tokens[pos].text);
    node->hashKeys.insert(queryBoard->hashKey);
    pos++;
    return node;
}

Node* Parser::parse_pattern(size_t& pos)
{
    if (pos >= tokens.size() || !isBracket(tokens[pos], "{")) return nullptr;
    const LexWord& open = tokens[pos];
    pos++;
    // The board may still hold the position of an earlier clause. Pieces gather on queryBoard,
    // while FEN strings are loaded into patternBoard, since a load would replace what was
    // gathered.
    queryBoard->_clear();
    PatternOperand operand = PatternOperandEqual;
    int32_t tolerance = 0;

    while (pos < tokens.size()) {
        const LexWord& w = tokens[pos];
        if (isBracket(w, "}")) {
            pos++;
            break;
        }
        if (w.type == LexFenString) {
            if (!fenProblem(patternBoard, w.text, true).empty()) {
                fail(ParseErrorInputInvalid, w.offset);
                return nullptr;
            }
            patternBoard->newGame(w.text);
            overlay(queryBoard, patternBoard);
            pos++;
            continue;
        }
        if (w.type == LexComparison || w.type == LexHash) {
            auto it = patternOperandTable().find(w.text);
            if (it != patternOperandTable().end()) operand = it->second;
            pos++;
            continue;
        }
        if (w.type == LexWordType) {
            Node* piece = parse_piecename(pos);
            if (piece) {
                if (error == ParseErrorNone && pos < tokens.size() && isBracket(tokens[pos], "[")) {
                    parse_squareset(piece, pos);
                }
                if (piece->pieceType > 0 && piece->side != quorvel::Side::none) {
                    for (int sq : piece->squares) {
                        queryBoard->pieces[static_cast<size_t>(sq)] = quorvel::Piece(piece->pieceType, piece->side, 0);
                    }
                }
                // This piece was only a carrier of squares and never joins the tree; it goes
                // before the error test, so both paths free it.
                delete piece;
                if (error != ParseErrorNone) return nullptr;
                continue;
            }
            if (error != ParseErrorNone) return nullptr;
        }
        if (w.type == LexNumber) {
            auto* n = new Node(variant, w);
            tolerance = n->number;
            delete n;
        }
        pos++;
    }

    // An empty pattern returns null without an error, and parse then reports the item at its
    // opening brace.
    if (!hasPiece(queryBoard)) return nullptr;
    auto* node = new Node(variant, open);
    node->kind = NodePattern;
    node->operatorCode = OpNone;
    node->patternOperand = operand;
    node->tolerance = tolerance;
    node->patterns.push_back(queryBoard->posToBitboards());
    queryBoard->printOut("Composited for pattern");

    if (operand == PatternOperandShift && quorvel::isChessFamily(variant)) {
        quorvel::ChessBoard::pattern_shift(node->patterns);
        // The pattern's own ranks, at every file where it fits.
        using quorvel::ChessBitboard;
        // Refers to the set itself, not to its slot in the vector, so it stays good when push_back
        // moves the slots.
        const auto& first = *static_cast<const ChessBitboard*>(node->patterns.front());
        for (auto sideways : {quorvel::ChessBoard::pattern_shift_left, quorvel::ChessBoard::pattern_shift_right}) {
            ChessBitboard w(first);
            while (sideways(&w)) node->patterns.push_back(new ChessBitboard(w));
        }
        // The walks sweep back over placements they made before; each one
        // is tested for every position, so keep it once.
        std::set<std::vector<uint64_t>> seen;
        std::vector<quorvel::BitboardBase*> distinct;
        for (auto* set : node->patterns) {
            const auto& w = static_cast<const ChessBitboard*>(set)->bbs;
            // The key covers the colour and type words that patternMatches compares, so two sets
            // that differ only beyond them are one. A repeat must be deleted here, as its pointer
            // is not carried over.
            if (seen.insert(std::vector<uint64_t>(w.begin() + ChessBitboard::WordBlack,
                                                  w.begin() + ChessBitboard::WordExtras)).second) {
                distinct.push_back(set);
            } else {
                delete set;
            }
        }
        node->patterns = std::move(distinct);
    }
    return node;
}

Node* Parser::parse_expression(size_t& pos)
{
    // Terms are the operands here, so '*' and '/' bind tighter: "2+3*4" reads the term 2, then the
    // term 3*4, and gives 14.
    return parse_chain(pos, LexPlus, LexMinus, ParseErrorMissingTerm, true);
}

Node* Parser::parse_term(size_t& pos)
{
    return parse_chain(pos, LexTimes, LexDivide, ParseErrorMissingFactor, false);
}

// Groups to the left, unlike comparisons and conditions, as subtraction and division need: "8-3-2"
// makes (8-3)-2 = 3. The next operator takes the tree so far as its left child.
Node* Parser::parse_chain(size_t& pos, int32_t type0, int32_t type1, ParseError missing, bool terms)
{
    auto operand = [this, terms](size_t& p) { return terms ? parse_term(p) : parse_factor(p); };
    Node* left = operand(pos);
    if (!left || error != ParseErrorNone) return left;
    while (pos < tokens.size() && (tokens[pos].type == type0 || tokens[pos].type == type1)) {
        auto* op = new Node(variant, tokens[pos]);
        const int opOffset = tokens[pos].offset;
        pos++;
        if (pos >= tokens.size()) {
            op->setChildren(left, nullptr);
            fail(missing, queryLength);
            return op;
        }
        const size_t start = pos;
        Node* right = operand(pos);
        // Attached before the checks, so that whatever was read hangs on one returned node, even
        // with a null right side.
        op->setChildren(left, right);
        left = op;
        if (error != ParseErrorNone) return left;
        if (!right) {
            fail(ParseErrorInputInvalid, offsetAt(start));
            return left;
        }
        // A left-grouped chain grows one level per operator: "1+2+3" has 3.
        if (tooDeep(left, opOffset)) return left;
    }
    return left;
}

Node* Parser::parse_factor(size_t& pos)
{
    if (pos >= tokens.size()) return nullptr;
    const LexWord& w = tokens[pos];
    if (w.type == LexNumber) {
        pos++;
        return new Node(variant, w);
    }
    if (isBracket(w, "(")) {
        // Brackets add no node, so "((1))" has height 1 and levels cannot bound this recursion;
        // the separate depth count does.
        if (bracketDepth >= MaxLevels) {
            fail(ParseErrorInputInvalid, w.offset);
            return nullptr;
        }
        pos++;
        bracketDepth++;
        const size_t start = pos;
        Node* inner = parse_expression(pos);
        bracketDepth--;
        if (error != ParseErrorNone) return inner;
        if (!inner) {
            // "(" at the end of the query lacks its closing bracket, while "()" has a token that
            // starts no expression and is reported at that token.
            if (start >= tokens.size()) fail(ParseErrorMissingCloseBracket, w.offset);
            else fail(ParseErrorInputInvalid, offsetAt(start));
            return nullptr;
        }
        if (pos < tokens.size() && isBracket(tokens[pos], ")")) {
            pos++;
        } else {
            fail(ParseErrorMissingCloseBracket, w.offset);
        }
        return inner;
    }
    Node* piece = parse_piecename(pos);
    if (piece && error == ParseErrorNone && pos < tokens.size() && isBracket(tokens[pos], "[")) {
        parse_squareset(piece, pos);
    }
    return piece;
}

Node* Parser::parse_piecename(size_t& pos)
{
    if (pos >= tokens.size() || !quorvel::isChessFamily(variant)) return nullptr;
    const LexWord& w = tokens[pos];
    if (w.type != LexWordType || w.text.empty() || !std::strchr("KQRBNPkqrbnpw", w.text[0])) return nullptr;

    auto* node = new Node(variant, w);
    node->kind = NodePiece;
    size_t squareStart = 1;
    // Tried before the single letters, because "black" also begins with 'b': "blackd5" splits into
    // "black" and "d5", "bd5" into "b" and "d5".
    if (w.text.compare(0, 5, "black") == 0 || w.text.compare(0, 5, "white") == 0) {
        node->text = w.text.substr(0, 5);
        squareStart = 5;
    } else {
        node->text = w.text.substr(0, 1);
    }
    if (node->text.size() == 1 && node->text != "w") {
        const char c = node->text[0];
        const char* upper = "KQRBNP";
        const char* lower = "kqrbnp";
        if (const char* p = std::strchr(upper, c)) {
            // Position in the list plus one, K = 1 to P = 6; parse_pattern builds its Piece from
            // this number, so the order of the letters matters.
            node->pieceType = static_cast<int32_t>(p - upper) + 1;
            node->side = quorvel::Side::white;
        } else if (const char* q = std::strchr(lower, c)) {
            node->pieceType = static_cast<int32_t>(q - lower) + 1;
            node->side = quorvel::Side::black;
        }
    }
    pos++;
    // An empty rest returns 0 and is fine, as squares may follow in brackets; "Ke9" fails on "e9".
    if (node->selectSquare(w.text.c_str() + squareStart) < 0) fail(ParseErrorWrongLexical, w.offset);
    return node;
}

void Parser::parse_squareset(Node* node, size_t& pos)
{
    const int open = tokens[pos].offset;
    pos++;
    while (pos < tokens.size()) {
        const LexWord& w = tokens[pos];
        if (isBracket(w, "]")) {
            pos++;
            return;
        }
        const bool squareText = w.type == LexWordType || w.type == LexNumber;
        // A range is three tokens, so two more must exist. "[1 - 3]" picks rows 5 to 7, squares 40
        // to 63; "[a-c]" picks three files.
        if (squareText && pos + 2 < tokens.size() && tokens[pos + 1].type == LexMinus) {
            if (node->selectSquare(w.text, tokens[pos + 2].text) < 0) {
                fail(ParseErrorWrongLexical, w.offset);
                return;
            }
            pos += 3;
            continue;
        }
        if (squareText) {
            if (node->selectSquare(w.text.c_str()) < 0) {
                fail(ParseErrorWrongLexical, w.offset);
                return;
            }
        } else if (w.type == LexFenString) {
            // A rank range written without blanks ("1-3") lexes as a FEN
            // string: skipping it would count the whole board.
            fail(ParseErrorWrongLexical, w.offset);
            return;
        }
        pos++;
    }
    // The query ended inside the list, so the error points at the bracket that was left open.
    fail(ParseErrorMissingCloseBracket, open);
}

}  // namespace kelbo
