// The match-record table: rows and headers, row colours, the cells' HTML,
// drag and drop of one and several rows, moves, removal and tool tips.
#include <QDataStream>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTextDocument>

#include "engine/player/player.h"

#include "tourui/views/tourtablemodel.h"
#include "tourui/views/tourviewtableview.h"
#include "tourviewsfixture.h"
#include "uikit/lib/uilib.h"

using namespace quorvel;

namespace {

// Drives the match-record model and its delegate without a visible view. Tests put records into
// the shared tournament with add(), call refresh() so that the model copies them, and then read
// cells, HTML or the resulting list order. Skipping refresh() leaves the model on its old copy, a
// rule that one test checks and the others must respect. Drops, moves and removals go the other
// way, from the model into the tournament's list.
class ViewsTable : public tourviews::ViewsFixture {
protected:
    // Passes both columns of each row, as a selection of whole rows does, in the order given. The
    // caller owns the returned object.
    QMimeData* drag(const QList<int>& rows)
    {
        QModelIndexList indexes;
        for (int r : rows) indexes << model.index(r, 0) << model.index(r, 1);
        return model.mimeData(indexes);
    }
    TourTableModel model;
    TourTableDelegate delegate;
};

TEST_F(ViewsTable, EmptyListHasHeadersAndNoRows)
{
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "status");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "players");
    // Only the two existing columns have a header; vertical headers count from 1 and are given
    // even without rows.
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "1");
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
}

TEST_F(ViewsTable, RowsStayAsCopiedUntilTheNextNotice)
{
    add("A", "B");
    model.refresh();
    ASSERT_EQ(model.rowCount(), 1);
    // Created after the first refresh, so it counts only resets from here on.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    // The tournament's tick adds a record and starts the first one: the view
    // keeps the rows it was told about until the notice.
    MatchRecord* added = add("C", "D");
    {
        // The record list is shared with the tournament, so its records are changed only under its
        // mutex.
        std::lock_guard<std::mutex> lock(tourMng.matchRecordMutex);
        tourMng.matchRecordList[0]->state = MatchRecord::playing;
    }
    EXPECT_EQ(model.rowCount(), 1);
    ASSERT_NE(model.rowAt(0), nullptr);
    EXPECT_EQ(model.rowAt(0)->state, MatchRecord::unplayed);
    // The tournament already holds two records, but the copy has one, so row 1 gives null.
    EXPECT_EQ(model.rowAt(1), nullptr);

    // A changed run of rows is copied again; the count stays.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The range runs past the single copied row and is cut to it: one dataChanged signal, no
    // reset, and the second record stays out.
    model.refresh(0, 5);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.rowAt(0)->state, MatchRecord::playing);
    EXPECT_EQ(model.rowCount(), 1);

    // Only the full refresh takes in a changed number of rows, and it does so by a model reset.
    model.refresh();
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(model.rowCount(), 2);
    // Index 1 of players is white and was the first argument of add(), so C is expected here.
    EXPECT_EQ(model.rowAt(1)->players[1], added->whiteName());
    EXPECT_EQ(model.rowAt(1)->players[1], "C");
}

TEST_F(ViewsTable, RowBackgrounds)
{
    add("A", "B");
    add("A", "B");
    MatchRecord* corrupted = add("A", "B", MatchRecord::completed, ResultType::win);
    // A length of 9 with no moves stored contradicts itself, which marks the row as corrupted.
    corrupted->gameLen = 9;
    add("A", "B");
    model.refresh();
    // 45 is selectable (1), drag enabled (4), drop enabled (8) and enabled (32); the editable bit
    // (2) is missing.
    EXPECT_EQ(static_cast<int>(model.flags(model.index(0, 0))), 45);
    // Even rows keep the default background and odd rows get the alternate colour, while the
    // corrupted row's red replaces either.
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::BackgroundRole).isValid());
    EXPECT_EQ(model.data(model.index(1, 0), Qt::BackgroundRole).value<QColor>(), UiLib::tableAltenateRowColor);
    EXPECT_EQ(model.data(model.index(2, 1), Qt::BackgroundRole).value<QColor>(), QColor(255, 128, 128, 128));
    // The display role is empty because the delegate builds the cell's content as HTML itself.
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DisplayRole).isValid());

    // Swiss: odd rounds alternate between the two Swiss colours.
    tourMng.type = TourType::swiss;
    {
        std::lock_guard<std::mutex> lock(tourMng.matchRecordMutex);
        // The first three rows go to round 1; the fourth keeps the round it was created with and
        // so its usual stripe.
        tourMng.matchRecordList[0]->round = 1;
        tourMng.matchRecordList[1]->round = 1;
        tourMng.matchRecordList[2]->round = 1;
    }
    model.refresh();
    EXPECT_EQ(model.data(model.index(0, 0), Qt::BackgroundRole).value<QColor>(), UiLib::tableAltenateRowColorSwiss0);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::BackgroundRole).value<QColor>(), UiLib::tableAltenateRowColorSwiss1);
    // The corrupted mark also goes before the Swiss colours.
    EXPECT_EQ(model.data(model.index(2, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 128, 128, 128));
    EXPECT_EQ(model.data(model.index(3, 0), Qt::BackgroundRole).value<QColor>(), UiLib::tableAltenateRowColor);
    // A row past the end (the list shrank) has none.
    EXPECT_FALSE(model.data(model.index(7, 0), Qt::BackgroundRole).isValid());
}

TEST_F(ViewsTable, StatusAndPlayerCells)
{
    struct Case {
        int32_t state;
        ResultType result;
        ReasonType reason;
        std::string comment;
        int plies;
        QString status;
    };
    // A finished game shows its result, a reason where one is worth showing, and the full-move
    // number, (plies + 1) / 2: 0, 1 and 2 plies give #0, #1 and #1. Repetition adds no reason
    // line, timeout is named in red, and a comment takes the place of the reason's name.
    const std::vector<Case> cases = {
        {MatchRecord::unplayed, ResultType::noresult, ReasonType::noreason, "", 0, ""},
        {MatchRecord::playing, ResultType::noresult, ReasonType::noreason, "", 0,
         "<font color=\"white\" size=1>playing</font>"},
        {MatchRecord::completed, ResultType::draw, ReasonType::repetition, "", 0,
         "<font color=\"dark blue\">½-½</font><br/><font size=1>#0</font>"},
        {MatchRecord::completed, ResultType::win, ReasonType::timeout, "", 1,
         "<font color=\"dark blue\">1-0</font><br/><font color=\"red\" size=1>timeout</font><br/><font size=1>#1</font>"},
        {MatchRecord::completed, ResultType::loss, ReasonType::timeout, "flag fell", 2,
         "<font color=\"dark blue\">0-1</font><br/><font color=\"red\" size=1>flag fell</font><br/><font size=1>#1</font>"},
        {MatchRecord::error, ResultType::noresult, ReasonType::noreason, "", 0, "<font color=\"red\">error</font>"},
    };
    const std::vector<std::string> moves = {"e2e4", "e7e5"};
    for (size_t i = 0; i < cases.size(); ++i) {
        // Each record is appended, so case i is found at row i.
        MatchRecord* r = add("W", "B", cases[i].state, cases[i].result, cases[i].reason);
        r->result.comment = cases[i].comment;
        // The first plies of the line are stored and gameLen is set to match, which keeps the
        // record consistent.
        r->gameMoves = tourviews::playedMoves(std::vector<std::string>(moves.begin(), moves.begin() + cases[i].plies));
        r->gameLen = cases[i].plies;
        model.refresh();
        EXPECT_EQ(delegate.htmlText(model.index(static_cast<int>(i), 0)), cases[i].status) << i;
    }
    EXPECT_EQ(delegate.htmlText(model.index(0, 1)),
              "<font color=\"#0000aa\">W</font><br/><font color=\"black\">B</font>");
    // A running game uses white for both names, as its cell is painted dark green.
    EXPECT_EQ(delegate.htmlText(model.index(1, 1)),
              "<font color=\"white\">W</font><br/><font color=\"white\">B</font>");
    // The theme is read whenever the HTML is built, so no refresh is needed after switching it.
    settings->theme_gen_dark = true;
    EXPECT_EQ(delegate.htmlText(model.index(0, 1)),
              "<font color=\"#aaaaff\">W</font><br/><font color=\"white\">B</font>");
    EXPECT_TRUE(delegate.htmlText(model.index(2, 0)).startsWith("<font color=\"light blue\">"));
    // Set back because the colours expected below are those of the light theme.
    settings->theme_gen_dark = false;

    // In a game with a human the first name turns dark green, and a remote player's name is cut to
    // its pure form. The six cases before it make this row 6.
    MatchRecord* human = add("hm::Me", "rm::host:1:user:Engine");
    human->human = true;
    model.refresh();
    const QString pure = QString::fromStdString(RemotePlayer::getPureRemoteName("rm::host:1:user:Engine"));
    EXPECT_EQ(delegate.htmlText(model.index(6, 1)),
              "<font color=\"darkgreen\">hm::Me</font><br/><font color=\"black\">" + pure + "</font>");
    // An index outside the rows gives empty text instead of touching a record.
    EXPECT_EQ(delegate.htmlText(model.index(99, 1)), "");
}

TEST_F(ViewsTable, PaintOfAMissingRowIsTheStandardCell)
{
    add("W", "B", MatchRecord::playing);
    model.refresh();
    QPixmap pixmap(100, 40);
    pixmap.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 100, 40);
    {
        // The block ends the painter before the pixmap is read.
        QPainter painter(&pixmap);
        delegate.paint(&painter, option, model.index(0, 0));
    }
    // The pixel lies near the lower left corner, clear of the text, so it shows the row's
    // background.
    EXPECT_EQ(pixmap.toImage().pixelColor(2, 38), QColor(0, 100, 0));

    QPixmap empty(100, 40);
    empty.fill(Qt::white);
    {
        QPainter painter(&empty);
        // Taken while the row still exists, the index outlives it once the tournament is cleared
        // and the model refreshed.
        QModelIndex gone = model.index(0, 0);
        clearTour();
        model.refresh();
        delegate.paint(&painter, option, gone);
        // The size hint of a vanished row must equal the height of an empty document laid out at
        // the cell's width.
        QTextDocument emptyDoc;
        emptyDoc.setTextWidth(100);
        EXPECT_EQ(delegate.sizeHint(option, gone).height(), static_cast<int>(emptyDoc.size().height()));
    }
    // Still white: without a record no state colour is painted.
    EXPECT_EQ(empty.toImage().pixelColor(2, 38), QColor(Qt::white));
}

TEST_F(ViewsTable, DragDataAndDropOfOneRow)
{
    for (const char* n : {"A", "B", "C", "D"}) add(n, "X");
    model.refresh();
    std::unique_ptr<QMimeData> data(drag({2}));
    QByteArray bytes = data->data("text/string");
    QDataStream in(&bytes, QIODevice::ReadOnly);
    QString names;
    // Point and row start with values that the data does not contain, so the checks prove that
    // they were really read.
    QPoint point(5, 5);
    qint32 row = -1;
    in >> names >> point >> row;
    EXPECT_EQ(names, "C vs X");
    EXPECT_EQ(point, QPoint(0, 0));
    EXPECT_EQ(row, 2);
    // Nothing may follow: the two indexes of row 2 give a single entry, not one per column.
    EXPECT_TRUE(in.atEnd());

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // Row and column of -1 with a valid parent are how Qt reports a drop directly on an item.
    // Moving upwards, C takes the target's place and pushes A down.
    EXPECT_TRUE(model.dropMimeData(data.get(), Qt::MoveAction, -1, -1, model.index(0, 0)));
    EXPECT_EQ(tourviews::ViewsFixture::order(), (std::vector<std::string>{"C-X", "A-X", "B-X", "D-X"}));
    EXPECT_EQ(resets.count(), 1);

    // Onto itself, onto no row, ignored, or of another kind: nothing moves.
    std::unique_ptr<QMimeData> self(drag({1}));
    // A drop of the model's own kind counts as handled even if nothing moves; only foreign data is
    // answered with false.
    EXPECT_TRUE(model.dropMimeData(self.get(), Qt::MoveAction, -1, -1, model.index(1, 0)));
    EXPECT_TRUE(model.dropMimeData(self.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    EXPECT_TRUE(model.dropMimeData(self.get(), Qt::IgnoreAction, -1, -1, model.index(3, 0)));
    QMimeData other;
    other.setText("x");
    EXPECT_FALSE(model.dropMimeData(&other, Qt::MoveAction, -1, -1, model.index(3, 0)));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(tourviews::ViewsFixture::order(), (std::vector<std::string>{"C-X", "A-X", "B-X", "D-X"}));

    // Downwards a row lands after the target.
    std::unique_ptr<QMimeData> down(drag({0}));
    // With row 0 dropped on row 2, C ends behind B, and the original order is back.
    model.dropMimeData(down.get(), Qt::MoveAction, -1, -1, model.index(2, 0));
    EXPECT_EQ(tourviews::ViewsFixture::order(), (std::vector<std::string>{"A-X", "B-X", "C-X", "D-X"}));
}

TEST_F(ViewsTable, SeveralDraggedRowsMoveAsOneBlock)
{
    for (const char* n : {"A", "B", "C", "D", "E", "F"}) add(n, "X");
    model.refresh();
    // Selected in the order E, B: the block keeps the list order.
    std::unique_ptr<QMimeData> up(drag({4, 1}));
    model.dropMimeData(up.get(), Qt::MoveAction, -1, -1, model.index(0, 0));
    EXPECT_EQ(tourviews::ViewsFixture::order(), (std::vector<std::string>{"B-X", "E-X", "A-X", "C-X", "D-X", "F-X"}));

    // Row 4 is D at this point; the block B, E lands behind it, again in list order although row 1
    // was named first.
    std::unique_ptr<QMimeData> down(drag({1, 0}));
    model.dropMimeData(down.get(), Qt::MoveAction, -1, -1, model.index(4, 0));
    EXPECT_EQ(tourviews::ViewsFixture::order(), (std::vector<std::string>{"A-X", "C-X", "D-X", "B-X", "E-X", "F-X"}));
}

TEST_F(ViewsTable, MovesAndRemovalTakeRowsInListOrder)
{
    for (const char* n : {"A", "B", "C", "D"}) add(n, "X");
    model.refresh();
    // Rows given in selection order (not sorted): each still moves one row.
    model.moveSelectedMatchRecords({model.index(2, 0), model.index(1, 0)}, true);
    EXPECT_EQ(tourviews::ViewsFixture::order(), (std::vector<std::string>{"B-X", "C-X", "A-X", "D-X"}));
    // The top row cannot move further up and stays where it is.
    model.moveSelectedMatchRecords({model.index(0, 0)}, true);
    EXPECT_EQ(tourviews::ViewsFixture::order()[0], "B-X");
    // Two neighbours move down: C and A let D pass and keep their own order, giving B, D, C, A.
    model.moveSelectedMatchRecords({model.index(1, 0), model.index(2, 0)}, false);
    EXPECT_EQ(tourviews::ViewsFixture::order(), (std::vector<std::string>{"B-X", "D-X", "C-X", "A-X"}));
    model.moveSelectedMatchRecords({model.index(3, 0)}, false);
    EXPECT_EQ(tourviews::ViewsFixture::order()[3], "A-X");

    {
        std::lock_guard<std::mutex> lock(tourMng.matchRecordMutex);
        // D, now at row 1, becomes a running game, which removal must refuse.
        tourMng.matchRecordList[1]->state = MatchRecord::playing;
    }
    EXPECT_FALSE(model.removeSelectedMatchRecords({model.index(1, 0)}));
    // The row numbers all refer to the list before the call. Removing them one by one in the order
    // given would shift the later ones; only D may remain.
    EXPECT_TRUE(model.removeSelectedMatchRecords({model.index(0, 0), model.index(3, 0), model.index(2, 0)}));
    EXPECT_EQ(tourviews::ViewsFixture::order(), (std::vector<std::string>{"D-X"}));
}

TEST_F(ViewsTable, ToolTipText)
{
    MatchRecord* r = add("W", "B", MatchRecord::completed, ResultType::win, ReasonType::extracomment);
    // With the extracomment reason, this text itself appears as the reason.
    r->result.comment = "by agreement";
    r->pairId = 3;
    r->round = 1;
    r->gameMoves = tourviews::playedMoves({"e2e4", "e7e5", "g1f3"});
    // Only the first and third moves carry engine scores, so the middle one covers a move without
    // any.
    r->gameMoves[0].engineScores.resize(1);
    // The time is in milliseconds: 61000 is 01:01. The negative time on the third move must not
    // disturb that figure.
    r->gameMoves[0].engineScores[0].time = 61000;
    r->gameMoves[2].engineScores.resize(1);
    r->gameMoves[2].engineScores[0].time = -500;
    TourViewTableView view;
    std::unique_ptr<BoardCore> board(Game::createBoard(ChessVariant::standard));
    const QString text = view.toolTipText(*r, board.get());
    EXPECT_TRUE(text.startsWith("White: W<br/>Black: B<br/>Pair ID: 3<br/>Round: 1<br/>Game length: 3 (plies)<br/>"
                                "Result: 1-0<br/>Reason: by agreement<br/>"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("Opening"));
    EXPECT_TRUE(text.contains("Elapsed: 01:01<br/>")) << text.toStdString();
    // Building the text plays the three moves on the board passed in, so the caller's board is
    // changed by the call.
    EXPECT_EQ(board->histList.size(), 3u);

    // A record without moves or result: the lines for time and reason are left out, not shown
    // empty. The board still holds the previous game when it is passed again.
    MatchRecord quiet("W", "B", false, 0, 0);
    quiet.startFen = "8/8/8/8/8/8/4k3/4K3 w - - 0 1";
    const QString plain = view.toolTipText(quiet, board.get());
    EXPECT_TRUE(plain.contains("Opening FEN: 8/8/8/8/8/8/4k3/4K3 w - - 0 1<br/>"));
    EXPECT_FALSE(plain.contains("Elapsed"));
    EXPECT_FALSE(plain.contains("Reason"));
}

}  // namespace
