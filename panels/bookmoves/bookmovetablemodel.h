#pragma once
// The moves of the selected book for the main game's current position. The
// model keeps no copy: every count, cell and edit reads the game's probe
// list afresh.
#include <vector>

#include "book/base/booktypes.h"
#include "uikit/models/myabstracttablemodel.h"

namespace quorvel {
class Book;
class Game;
}

class BookMoveTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    explicit BookMoveTableModel(QObject* parent = nullptr);

    // What a book's columns are.
    enum Kind : int { kindNone = 0, kindPolyglot, kindZlv, kindCloud, kindExplorer };

    // The selected book of the current variant, or null.
    quorvel::Book* selectedBook() const;
    static Kind kindOf(const quorvel::Book* book);
    // The main game and its probe list for the selected book.
    static quorvel::Game* mainGame();
    std::vector<quorvel::BookMove> probeList() const;

    static bool isColEditable(Kind kind, int column);
    Qt::ItemFlags flags(int column) const;
    bool isColEditable(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int bookIndex = 0;

private:
    QString moveText(const quorvel::BookMove& move) const;
    QVariant cellText(Kind kind, const quorvel::BookMove& move, int column) const;
};
