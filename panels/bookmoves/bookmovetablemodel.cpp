/*
 * Presents the moves that a book gives for the main game as a table that can be edited. No rows
 * are stored here: a query takes the selected book, derives its kind and reads the list that the
 * main game keeps for that book. The kind decides the headings, the alignment, the editable
 * columns and the field behind each cell. An edit runs the other way, from a copied list into the
 * game and then into the book, and is rolled back if the book does not save it.
 */
#include "panels/bookmoves/bookmovetablemodel.h"

#include <QColor>

#include <limits>
#include <memory>
#include <mutex>

#include "app/dialogs/windowservices.h"
#include "board/scene/scenebasic.h"
#include "book/base/book.h"
#include "book/manager/bookmng.h"
#include "book/online/bookol.h"
#include "book/polyglot/bookpolyglot.h"
#include "core/board/boardcore.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

namespace {

const QColor editableColour(180, 255, 180, 150);
const QColor plainColour(220, 220, 220, 180);

// The position in a list is the column number that rightAligned, isColEditable, cellText and
// setData test by hand, so adding or moving a heading means changing them too. The lists are
// static because a reference is returned.
const QStringList& headerList(BookMoveTableModel::Kind kind)
{
    static const QStringList polyglot = {BookMoveTableModel::tr("move"), BookMoveTableModel::tr("score"),
                                         BookMoveTableModel::tr("learn")};
    static const QStringList zlv = {BookMoveTableModel::tr("move"),  BookMoveTableModel::tr("active"),
                                    BookMoveTableModel::tr("score"), BookMoveTableModel::tr("win"),
                                    BookMoveTableModel::tr("draw"),  BookMoveTableModel::tr("loss"),
                                    BookMoveTableModel::tr("comment")};
    static const QStringList cloud = {BookMoveTableModel::tr("move"), BookMoveTableModel::tr("score"),
                                      BookMoveTableModel::tr("winrate"), BookMoveTableModel::tr("comment")};
    static const QStringList explorer = {BookMoveTableModel::tr("move"), BookMoveTableModel::tr("score"),
                                         BookMoveTableModel::tr("win"), BookMoveTableModel::tr("draw"),
                                         BookMoveTableModel::tr("loss")};
    static const QStringList none;
    switch (kind) {
    case BookMoveTableModel::kindPolyglot: return polyglot;
    case BookMoveTableModel::kindZlv: return zlv;
    case BookMoveTableModel::kindCloud: return cloud;
    case BookMoveTableModel::kindExplorer: return explorer;
    default: return none;
    }
}

bool rightAligned(BookMoveTableModel::Kind kind, int column)
{
    switch (kind) {
    case BookMoveTableModel::kindPolyglot:
    case BookMoveTableModel::kindCloud: return column == 1 || column == 2;
    // Column 1 is a check box and column 6 is free text, so just the numbers between them are
    // aligned to the right.
    case BookMoveTableModel::kindZlv: return column >= 2 && column <= 5;
    case BookMoveTableModel::kindExplorer: return column >= 1 && column <= 4;
    default: return false;
    }
}

}  // namespace

BookMoveTableModel::BookMoveTableModel(QObject* parent) : MyAbstractTableModel(parent) {}

quorvel::Game* BookMoveTableModel::mainGame()
{
    return WindowServices::currentMainGame();
}

quorvel::Book* BookMoveTableModel::selectedBook() const
{
    // A negative index means that no book is chosen. Other indexes are looked up under the global
    // chessVariant, so the same index can name a different book once the variant changes.
    if (bookIndex < 0) return nullptr;
    return gameMng.bookMng.bookAt(quorvel::chessVariant, bookIndex);
}

BookMoveTableModel::Kind BookMoveTableModel::kindOf(const quorvel::Book* book)
{
    if (!book) return kindNone;
    switch (book->type) {
    case quorvel::BookType::polyglot: return kindPolyglot;
    case quorvel::BookType::zlv: return kindZlv;
    // Online books share one type, so the object itself is asked which layout it needs: the cloud
    // one with win rate and comment, or the explorer one with win, draw and loss counts. If the
    // cast fails the table gets no columns.
    case quorvel::BookType::online: {
        auto online = dynamic_cast<const quorvel::BookOL*>(book);
        if (!online) return kindNone;
        return online->isChessdb() ? kindCloud : kindExplorer;
    }
    default: return kindNone;
    }
}

// Returns a list of the caller's own. Without a game or a book it is empty, which also brings
// rowCount to 0.
std::vector<quorvel::BookMove> BookMoveTableModel::probeList() const
{
    quorvel::Game* game = mainGame();
    quorvel::Book* book = selectedBook();
    if (!game || !book) return {};
    return game->probeMap_get(book);
}

// Has to agree with the cases in setData, which refuses other columns. A zlv score in column 2 is
// shown but not editable, and both online kinds are read-only.
bool BookMoveTableModel::isColEditable(Kind kind, int column)
{
    switch (kind) {
    case kindPolyglot: return column == 1 || column == 2;
    case kindZlv: return column == 1 || (column >= 3 && column <= 6);
    default: return false;
    }
}

bool BookMoveTableModel::isColEditable(int column) const
{
    return isColEditable(kindOf(selectedBook()), column);
}

Qt::ItemFlags BookMoveTableModel::flags(int column) const
{
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Kind kind = kindOf(selectedBook());
    if (column <= 0 || !isColEditable(kind, column)) return f;
    f |= Qt::ItemIsEditable;
    // The active column is edited as a check box, which Qt lets the user toggle only with this
    // flag.
    if (kind == kindZlv && column == 1) f |= Qt::ItemIsUserCheckable;
    return f;
}

Qt::ItemFlags BookMoveTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return flags(index.column());
}

int BookMoveTableModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent gives 0. The window services are tested before
    // the main game is asked for.
    if (parent.isValid() || !WindowServices::instance) return 0;
    return static_cast<int>(probeList().size());
}

int BookMoveTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return headerList(kindOf(selectedBook())).size();
}

QVariant BookMoveTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0) return QVariant();
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    const quorvel::Book* book = selectedBook();
    // Without a book there is no kind to choose headings by, so the first two sections get fixed
    // ones and the rest stay empty.
    if (!book) {
        if (section == 0) return tr("move");
        if (section == 1) return tr("score");
        return QVariant();
    }
    const QStringList& list = headerList(kindOf(book));
    return section < list.size() ? QVariant(list.at(section)) : QVariant();
}

// Texts come from the scene's copy of the game's board, which stands at the
// probed position even while the user reviews an earlier move.
QString BookMoveTableModel::moveText(const quorvel::BookMove& move) const
{
    const int notation = Settings::instance ? Settings::instance->notation : 0;
    const auto n = static_cast<quorvel::Notation>(notation);
    if (SceneBasic* scene = WindowServices::currentMainScene()) {
        if (const quorvel::BoardCore* board = scene->getBoard())
            return QString::fromStdString(board->toString(move.hist, n, quorvel::moveFormat));
    }
    quorvel::Game* game = mainGame();
    if (!game || !game->getBoard()) return QString();
    // With no scene board to ask, the text is made on a clone of the game's board, which is owned
    // here and freed on return.
    std::unique_ptr<quorvel::BoardCore> copy(quorvel::Game::cloneBoardFrom(game->getBoard()));
    return copy ? QString::fromStdString(copy->toString(move.hist, n, quorvel::moveFormat)) : QString();
}

QVariant BookMoveTableModel::cellText(Kind kind, const quorvel::BookMove& move, int column) const
{
    if (column == 0) return moveText(move);
    switch (kind) {
    case kindZlv:
        switch (column) {
        case 2: return move.hist.move.value;
        case 3: return move.winCount;
        case 4: return move.drawCount;
        case 5: return move.lossCount;
        case 6: return QString::fromStdString(move.note);
        default: return QVariant();
        }
    case kindCloud:
        switch (column) {
        case 1: return move.hist.move.value;
        // The cloud win rate is held in hundredths: a learn value of 5234 is shown as 52.34.
        case 2: return move.learn / 100.0;
        case 3: return QString::fromStdString(move.note);
        default: return QVariant();
        }
    case kindExplorer:
        switch (column) {
        case 1: return move.hist.move.value;
        case 2: return move.winCount;
        case 3: return move.drawCount;
        case 4: return move.lossCount;
        default: return QVariant();
        }
    default:
        switch (column) {
        case 1: return move.hist.move.value;
        // learn is a signed field that holds unsigned bits. The cast to quint32 restores the full
        // range, so a stored -1 is shown as 4294967295.
        case 2: return static_cast<uint>(static_cast<quint32>(move.learn));
        default: return QVariant();
        }
    }
}

QVariant BookMoveTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0) return QVariant(false);
    const quorvel::Book* book = selectedBook();
    const Kind kind = kindOf(book);
    const int column = index.column();

    // Answered before the list is fetched, because the colour depends only on the row number, the
    // book and the column. Odd rows take the alternate colour first, so the editable colour
    // appears on rows 0, 2, 4 and so on.
    if (role == Qt::BackgroundRole) {
        if (index.row() % 2 == 1) return UiLib::tableAltenateRowColor;
        return book && column > 0 && isColEditable(kind, column) ? editableColour : plainColour;
    }
    const auto list = probeList();
    if (!book || static_cast<size_t>(index.row()) >= list.size()) return QVariant(false);
    const auto& move = list[static_cast<size_t>(index.row())];

    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // The active column has no text; its state goes out under CheckStateRole. Other cells
        // return an empty variant for that role, which keeps Qt from drawing a box in them.
        if (kind == kindZlv && column == 1) return QVariant();
        return cellText(kind, move, column);
    case Qt::CheckStateRole:
        if (kind == kindZlv && column == 1) return move.flag ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole:
        if (rightAligned(kind, column)) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default: return QVariant();
    }
}

bool BookMoveTableModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid() || index.row() < 0 || index.column() <= 0 || !WindowServices::instance) return false;
    quorvel::Book* book = selectedBook();
    quorvel::Game* game = mainGame();
    if (!book || !game) return false;
    const auto before = game->probeMap_get(book);
    if (static_cast<size_t>(index.row()) >= before.size()) return false;
    // The edit is made in a second copy, so a value refused below returns without having touched
    // the game's list, and before stays available for the rollback.
    auto list = before;
    auto& move = list[static_cast<size_t>(index.row())];

    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    switch (kindOf(book)) {
    case kindPolyglot:
        // A Polyglot entry holds a 16-bit weight and a 32-bit unsigned learn value.
        if (index.column() == 1) {
            if (!ok || number < 0 || number > 0xffff) return false;
            // cellText shows the score from hist.move.value, while weight is a field of its own,
            // so both take the new number. 65535 is accepted and 65536 is refused.
            move.hist.move.value = static_cast<int32_t>(number);
            move.weight = static_cast<int32_t>(number);
        } else if (index.column() == 2) {
            if (!ok || number < 0 || number > std::numeric_limits<quint32>::max()) return false;
            // The same 32 bits are kept in a signed field: 4294967295 becomes -1, and cellText
            // turns it back for display.
            move.learn = static_cast<int32_t>(static_cast<quint32>(number));
        } else {
            return false;
        }
        break;
    case kindZlv:
        switch (index.column()) {
        // A check box delivers Qt::Checked, which is 2, so the test is against zero and not
        // against 1.
        case 1: move.flag = value.toInt() != 0; break;
        case 3: move.winCount = value.toInt(); break;
        case 4: move.drawCount = value.toInt(); break;
        case 5: move.lossCount = value.toInt(); break;
        case 6: move.note = value.toString().toStdString(); break;
        default: return false;
        }
        break;
    default: return false;
    }

    // The game gets the edited list before the book is asked to save. move still refers to an
    // element of the local list, which lives until the method returns, so its address stays valid
    // for the save.
    game->probeMap_set(book, list);
    const bool saved = book->type == quorvel::BookType::polyglot ? book->save(&move, quorvel::chessVariant)
                                                                  : book->save(&move);
    // A failed save leaves the list as the book still has it.
    if (!saved) {
        game->probeMap_set(book, before);
        return false;
    }
    // Announced only after a successful save, and for the edited cell alone.
    emit dataChanged(index, index);
    return true;
}
