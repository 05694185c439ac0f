#pragma once
// The move history of a board as rich text: numbers, moves, variations
// indented by level, comments, engine information, evaluation symbols, the
// result and the opening name. Every move is a link to its ply.
#include <QMutex>
#include <QPair>
#include <QStringList>
#include <QTextBrowser>

namespace quorvel {
class BoardCore;
}

class MoveListBasic : public QTextBrowser {
    Q_OBJECT
public:
    explicit MoveListBasic(QWidget* parent = nullptr);
    ~MoveListBasic() override;

    // Shows a copy of the board up to and including record ply - 1.
    void setupMoveList(quorvel::BoardCore* board, unsigned long ply);

    // The HTML of the current board copy (empty without one).
    QString renderHtml();
    static QString setupStyleSheet();

    quorvel::BoardCore* boardCopy = nullptr;
    quint64 markedPly = 0;
    QString headline;
    QMutex renderMutex;

    // Each text and its replacement, applied in order to comment texts.
    static const QList<QPair<QString, QString>> redWordReplacements;

signals:
    void signalSetupMoveList();
    void signalLinkClicked(const QUrl& url);
    void signalMoveHighlighted(const QUrl& url);

public slots:
    bool selectMove(int);
    void newGame();
    virtual void setupMoveList();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Whether the list shows a game whose display follows its newest move
    // (the list then scrolls to the end).
    virtual bool followsNewMoves() const { return false; }
};
