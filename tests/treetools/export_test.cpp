// The tree export: the dialog's form, the PGN games, FEN lines and Polyglot
// book it writes, read back by pgn-extract, Stockfish and polyglot, and the
// failures that keep an existing file.
#include <QComboBox>
#include <QLabel>
#include <QRegExp>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <map>
#include <set>

#include "analysistree/dialogs/dpaexportdlg.h"
#include "analysistree/dialogs/treeexport.h"
#include "book/polyglot/bookpolyglot.h"
#include "treetoolsfixture.h"
#include "uikit/paths/patheditwidget.h"

using namespace qvgtools;

namespace {

// Drives the tree export through its dialog and compares the result with the tree in memory. Each
// test adds a project, activates its tree and grows it by plies or by named moves. Most then call
// exportVia, which fills in the form, waits for the export to finish and hands back the message
// box for its item count or error. The written file is read as text or passed through runProgram
// to an outside tool, so that a second implementation judges it. The score threshold is the
// exception: it goes to the tree and to dpaexport::exportTree without a dialog.
struct ProgramRun {
    // Stays -1 when the program did not start or was killed at the time limit, so a check for exit
    // code 0 fails in those cases too.
    int code = -1;
    QString out, err;
};

// Runs a program to its end and blocks meanwhile: up to 10 seconds for the start and 60 for the
// work. Both early returns leave out and err empty, so a caller that only reads the output sees no
// lines.
ProgramRun runProgram(const std::string& program, const QStringList& args, const QByteArray& input = QByteArray())
{
    ProgramRun r;
    QProcess p;
    p.start(QString::fromStdString(program), args);
    if (!p.waitForStarted(10000)) return r;
    p.write(input);
    // Closing the channel gives the program an end of input once everything is written; one that
    // reads until then would otherwise hang until the time limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        // kill() does not wait, so the process gets up to five seconds to be gone before p is
        // destroyed.
        p.waitForFinished(5000);
        return r;
    }
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A file that cannot be opened gives an empty array, which never equals a 32-byte digest, so a
// file lost between two calls shows up as a change.
QByteArray checksum(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class ExportTest : public ToolsTest {
protected:
    // Runs the dialog's export; the box that reported it.
    prompts::Prompt exportVia(int type, const std::string& path, int top = 500, int minPly = 0,
                              bool leaves = false)
    {
        // Each call has a dialog of its own. The controls are looked up by object name, so
        // renaming one in the form still compiles but leaves a null pointer here.
        DPAExportDlg dlg(*jobs);
        dlg.findChild<QComboBox*>("bookTypeComboBox")->setCurrentIndex(type);
        dlg.findChild<PathEditWidget*>("pathEditWidget")->setPath(QString::fromStdString(path));
        // Exports through the dialog are limited by rank here, never by score; the default of 500
        // is more than a chess position has moves, so it cuts nothing.
        dlg.findChild<QRadioButton*>("topRB")->setChecked(true);
        dlg.findChild<QSpinBox*>("topSpinBox")->setValue(top);
        dlg.findChild<QSpinBox*>("minPlySpinBox")->setValue(minPly);
        dlg.findChild<QCheckBox*>("leafOnlyCheckBox")->setChecked(leaves);
        // Taken before accept() so that the check below can demand exactly one new box for each
        // export, whether it succeeded or failed.
        const size_t before = prompts.seen.size();
        dlg.accept();
        // The dialog has to outlive the work, and its result and box are only read once
        // isWorking() is false.
        EXPECT_TRUE(waitFor([&] { return !dlg.isWorking(); }));
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(prompts.seen.size(), before + 1);
        // The expectations above do not end the function, so an export without any box must not
        // reach back() on an empty list.
        return prompts.seen.empty() ? prompts::Prompt() : prompts.seen.back();
    }

    // pgn-extract's count of the games of path; fails on any warning.
    int pgnExtractGames(const std::string& path)
    {
        const std::string tool = qvgtest::findProgram("pgn-extract");
        // -1 matches no expected count, so without the tool the callers' comparisons fail instead
        // of being skipped.
        if (tool.empty()) return -1;
        const std::string out = folder.dir.file("extracted.pgn");
        // -s turns off the progress report, so that whatever is left on the error stream is a
        // complaint about the games.
        ProgramRun r = runProgram(tool, {"-s", "-o" + QString::fromStdString(out), QString::fromStdString(path)});
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(r.err.trimmed().isEmpty()) << r.err.toStdString();
        // Counts the games the tool wrote out, not those in the input. The space after the word
        // keeps a tag such as EventDate from being counted.
        return QString::fromStdString(qvgtree::readFile(out)).count("[Event ");
    }
};

}  // namespace

TEST_F(ExportTest, TheFormItsTypesAndTheRememberedPath)
{
    addProject("form");
    activate(0);
    // The path is static and shared by all dialogs, so one left by an earlier test would fill the
    // field and enable OK from the start.
    DPAExportDlg::lastPath.clear();
    {
        DPAExportDlg dlg(*jobs);
        auto* type = dlg.findChild<QComboBox*>("bookTypeComboBox");
        ASSERT_EQ(type->count(), 3);
        EXPECT_EQ(type->itemText(0), "Polyglot");
        EXPECT_EQ(type->itemText(1), "PGN");
        EXPECT_EQ(type->itemText(2), "EDP");
        EXPECT_EQ(type->currentIndex(), 0);
        auto* rows = dlg.findChild<QWidget*>("pgnEdpWidget");
        // isHidden() is asked because the dialog is never shown: isVisible() would be false for
        // every child, whatever the type.
        EXPECT_TRUE(rows->isHidden());
        type->setCurrentIndex(1);
        EXPECT_FALSE(rows->isHidden());
        EXPECT_EQ(dlg.findChild<QLabel*>("label_5")->text(), "From ply:");
        EXPECT_EQ(dlg.findChild<QCheckBox*>("leafOnlyCheckBox")->text(), "Leaves only");
        type->setCurrentIndex(0);
        EXPECT_TRUE(rows->isHidden());
        EXPECT_EQ(dlg.findChild<QRadioButton*>("scoreRB")->text(), "Score >=");
        EXPECT_EQ(dlg.findChild<QSpinBox*>("scoreSpinBox")->value(), 0);
        EXPECT_TRUE(dlg.findChild<QRadioButton*>("topRB")->isChecked());
        QPushButton* ok = dlg.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
        EXPECT_FALSE(ok->isEnabled());
        auto* path = dlg.findChild<PathEditWidget*>("pathEditWidget");
        path->setPath("/tmp/remembered.pgn");
        // Emitted by hand in place of a user who finishes typing; the OK button is checked after
        // it.
        emit path->signalEditingFinished();
        EXPECT_TRUE(ok->isEnabled());
    }
    // The first dialog is destroyed by now, so the path can only come from what outlives it.
    DPAExportDlg again(*jobs);
    EXPECT_EQ(again.findChild<PathEditWidget*>("pathEditWidget")->getPath(), "/tmp/remembered.pgn");
}

TEST_F(ExportTest, PgnGamesPassPgnExtractOnePerPosition)
{
    addProject("pgn");
    dpa::Tree* t = activate(0);
    const std::string file = folder.dir.file("tree.pgn");
    EXPECT_EQ(exportVia(1, file).text, "Opening book created, total items: 0");   // the root alone
    EXPECT_TRUE(qvgtree::readFile(file).empty());
    t->expandToPly(2);
    prompts::Prompt box = exportVia(1, file);
    EXPECT_EQ(box.title, "Opening book created");
    // 20 first moves and 400 replies make 420 games; the root has no move leading to it and makes
    // none.
    EXPECT_EQ(box.text, "Opening book created, total items: 420");
    EXPECT_EQ(pgnExtractGames(file), 420);
    const std::string text = qvgtree::readFile(file);
    // Each game opens with an empty line, Event numbers the games from 1, and the moves run from
    // the root to the game's own position.
    const std::string head = "\n[Event \"1\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[White \"?\"]\n[Black \"?\"]\n"
                             "[Result \"*\"]\n\n1.a3 *\n\n[Event \"2\"]\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // Leaves only, from ply 2: the replies.
    EXPECT_EQ(exportVia(1, file, 500, 0, true).text, "Opening book created, total items: 400");
    // Ply 2 as the lower limit drops the 20 first moves and keeps their 400 replies, the same
    // number as the leaves.
    EXPECT_EQ(exportVia(1, file, 500, 2).text, "Opening book created, total items: 400");
    // Top 1: the best line only.
    EXPECT_EQ(exportVia(1, file, 1).text, "Opening book created, total items: 2");
}

// Top 1 follows the best move of each position as the scores order them,
// not the order the moves were added in.
TEST_F(ExportTest, TopOneExportsTheBestLineOnly)
{
    addProject("best");
    dpa::Tree* t = activate(0);
    // The best move, d2d4, is added second and its best reply is also second, so an export that
    // went by insertion order would give 1.e4.
    std::vector<dpa::Node*> first = grow(t, t->root, {"e2e4", "d2d4", "c2c4"});
    std::vector<dpa::Node*> replies = grow(t, first[1], {"g8f6", "d7d5"});
    {
        std::lock_guard<std::mutex> guard(t->treeMutex);
        first[0]->oScore = 30;     // for Black after 1.e4: White's worse move
        replies[0]->oScore = 15;   // for White after 1...Nf6
        replies[1]->oScore = -10;  // 1...d5, Black's best: 1.d4 is worth 10 to White
    }
    // Carries the scores up, turning the sign at each ply. Black picks d5, worth 10 to it, over
    // Nf6 at -15, so 1.d4 stands at -10 for White, above the -30 of 1.e4.
    t->updateNodeInfo(true);
    const std::string file = folder.dir.file("best.pgn");
    EXPECT_EQ(exportVia(1, file, 1).text, "Opening book created, total items: 2");
    const std::string text = qvgtree::readFile(file);
    // The line breaks on both sides tie the match to a whole line, so the longer game 1.d4 d5
    // cannot satisfy it.
    EXPECT_NE(text.find("\n1.d4 *\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n1.d4 d5 *\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("e4"), std::string::npos) << text;
    EXPECT_EQ(text.find("Nf6"), std::string::npos) << text;
}

TEST_F(ExportTest, ScoreThresholdKeepsScoredMovesNotBelowIt)
{
    addProject("score");
    dpa::Tree* t = activate(0);
    std::vector<dpa::Node*> first = grow(t, t->root, {"e2e4", "d2d4", "c2c4"});
    grow(t, first[0], {"e7e5", "c7c5"});
    {
        std::lock_guard<std::mutex> guard(t->treeMutex);
        // Here score is set, not oScore, and updateNodeInfo is not called: the limit reads the
        // values just as they stand.
        first[0]->score = 10;
        first[1]->score = -5;
        // Mode 2 compares scores with the second argument: 10 is not below 0 and stays, -5 is
        // marked as excluded. The lock is held because the call changes flags on the nodes.
        t->limitNodesForBook(2, 0);
    }
    EXPECT_FALSE(first[0]->has(dpa::Node::bookExcluded));
    EXPECT_TRUE(first[1]->has(dpa::Node::bookExcluded));
    // This move was given no score and is excluded; a missing score does not count as 0, which
    // would have passed. The same goes for both replies to 1.e4 below.
    EXPECT_TRUE(first[2]->has(dpa::Node::bookExcluded));
    for (const dpa::MoveNode& c : first[0]->children) EXPECT_TRUE(c.node->has(dpa::Node::bookExcluded));
    dpaexport::Options o;
    o.type = dpaexport::BookType::pgn;
    o.mode = 2;
    o.value = 0;
    o.path = folder.dir.file("score.pgn");
    EXPECT_EQ(dpaexport::exportTree(*t, o).items, 1);
    EXPECT_NE(qvgtree::readFile(o.path).find("\n1.e4 *\n"), std::string::npos);
}

TEST_F(ExportTest, OtherRootsReplayThroughTheirTags)
{
    QVG_REQUIRE_DATA("pgn/cutechess-fischerrandom.pgn", fischer);
    addProject("middle", "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    addProject("960", "nbbrknrq/pppppppp/8/8/8/8/PPPPPPPP/NBBRKNRQ w KQkq - 0 1", quorvel::ChessVariant::chess960);
    // The rows follow the order of the addProject calls: 0 is the middlegame, 1 the Chess960
    // start.
    for (int row : {0, 1}) {
        dpa::Tree* t = activate(row);
        t->expandToPly(2);
        const std::string file = folder.dir.file("root" + std::to_string(row) + ".pgn");
        prompts::Prompt box = exportVia(1, file);
        // Takes the number after the colon, 420 from "total items: 420". A box without one gives 0
        // and fails the next check.
        const int items = QString(box.text).section(": ", 1).toInt();
        EXPECT_GT(items, 300);
        const std::string text = qvgtree::readFile(file);
        EXPECT_NE(text.find("[SetUp \"1\"]"), std::string::npos);
        // The tag must be there for the Chess960 root and must be absent for the standard one.
        EXPECT_EQ(text.find("[Variant ") != std::string::npos, row == 1);
        EXPECT_EQ(pgnExtractGames(file), items);
    }
}

TEST_F(ExportTest, FenLinesHaveAsManyMovesAsTheirNodes)
{
    const std::string stockfish = qvgtest::findProgram("stockfish");
    if (stockfish.empty()) GTEST_SKIP() << "no stockfish";
    addProject("fen", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    dpa::Tree* t = activate(0);
    t->expandToPly(1);
    {
        // Every ply-1 position gets all its moves (the list grows meanwhile).
        std::lock_guard<std::mutex> guard(t->treeMutex);
        // Fixed before the loop, so that nodes added by the expansion are not expanded in their
        // turn.
        const size_t count = t->nodeList.size();
        for (size_t i = 0; i < count; ++i) {
            if (t->nodeList[i]->children.empty()) t->_expand_fully(t->nodeList[i]);
        }
    }
    std::map<std::string, unsigned> children;
    {
        std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(t->record->variant));
        for (dpa::Node* n : t->nodeList) {
            if (n->ply != 1) continue;
            t->updateBoard(board.get(), n, false);
            // The FEN is the key that finds the node's line in the exported file, so it has to be
            // written with the same fields as the export uses.
            children[board->getFen(false, false)] = n->childrenSize();
        }
    }
    const std::string file = folder.dir.file("tree.fen");
    // From ply 1 on, every node but the root gives one line.
    EXPECT_EQ(exportVia(2, file, 500, 1).text, QString("Opening book created, total items: %1").arg(t->nodeCount() - 1));
    QByteArray commands;
    std::vector<std::string> ply1;
    for (const QString& line : QString::fromStdString(qvgtree::readFile(file)).split('\n', Qt::SkipEmptyParts)) {
        // Lines of ply 2 are not in the map and are passed over, since those nodes have no
        // children to compare.
        if (!children.count(line.toStdString())) continue;
        ply1.push_back(line.toStdString());
        // A perft of depth 1 counts the legal moves of the position, which must equal the node's
        // number of children.
        commands += "position fen " + line.toUtf8() + "\ngo perft 1\n";
    }
    ASSERT_EQ(ply1.size(), children.size());
    ProgramRun r = runProgram(stockfish, {}, commands + "quit\n");
    QStringList counts;
    for (const QString& l : r.out.split('\n')) {
        // The label with its trailing space is 16 characters long, so mid(16) leaves the number.
        if (l.startsWith("Nodes searched: ")) counts << l.mid(16).trimmed();
    }
    // Stops here if the engine gave fewer answers than there were questions, because the loop
    // below indexes counts by position.
    ASSERT_EQ(counts.size(), static_cast<int>(ply1.size()));
    for (size_t i = 0; i < ply1.size(); ++i)
        EXPECT_EQ(counts[static_cast<int>(i)].toUInt(), children[ply1[i]]) << ply1[i];
}

TEST_F(ExportTest, PolyglotBookOfTheSelectedMovesAndWeights)
{
    const std::string polyglot = qvgtest::findProgram("polyglot");
    if (polyglot.empty()) GTEST_SKIP() << "no polyglot";
    addProject("book");
    dpa::Tree* t = activate(0);
    std::vector<dpa::Node*> first = grow(t, t->root, {"e2e4", "d2d4", "c2c4"});
    grow(t, first[0], {"e7e5", "c7c5"});
    grow(t, first[1], {"d7d5"});
    grow(t, first[2], {"c7c5"});   // below an unselected move: not exported
    const std::string file = folder.dir.file("tree.bin");
    // Top 2 keeps e4 and d4 at the root, both replies to e4 and the one reply to d4: 2 + 2 + 1 =
    // 5.
    EXPECT_EQ(exportVia(0, file, 2).text, "Opening book created, total items: 5");
    ProgramRun info = runProgram(polyglot, {"info-book", "-bin", QString::fromStdString(file)});
    EXPECT_EQ(info.code, 0);
    EXPECT_TRUE(info.out.contains(QRegExp("Lines for white\\s*:\\s*[1-9]"))) << info.out.toStdString();

    // The entries as a script reads them: key, move, weight 5 x (n - i).
    const std::string script =
        "import struct,sys\n"
        "d=open(sys.argv[1],'rb').read()\n"
        "for i in range(0,len(d),16):\n"
        "  k,m,w,l=struct.unpack('>QHHI',d[i:i+16]); print(k,m,w)\n";
    ProgramRun dump = runProgram("python3", {"-c", QString::fromStdString(script), QString::fromStdString(file)});
    // A set, because the order of the entries in the book is not what is compared here.
    std::set<std::string> got;
    for (const QString& l : dump.out.split('\n', Qt::SkipEmptyParts)) got.insert(l.toStdString());
    // Builds the line the script prints for child i of n: the key is the parent's hash, so the
    // tree and the book must hash positions alike.
    auto entry = [&](dpa::Node* n, size_t i, int weight) {
        const uint16_t code =
            quorvel::BookPolyglotItem::fromMove(n->children[i].move, false, quorvel::ChessVariant::standard);
        return std::to_string(n->hashKey) + " " + std::to_string(code) + " " + std::to_string(weight);
    };
    // With two moves the weights are 5 x 2 = 10 and 5 x 1 = 5; the only reply to d4 gets 5 x 1 =
    // 5.
    EXPECT_EQ(got, (std::set<std::string>{entry(t->root, 0, 10), entry(t->root, 1, 5), entry(first[0], 0, 10),
                                          entry(first[0], 1, 5), entry(first[1], 0, 5)}));
    ProgramRun lines = runProgram(polyglot, {"dump-book", "-bin", QString::fromStdString(file), "-color", "white", "-out",
                                      QString::fromStdString(folder.dir.file("dump.txt"))});
    EXPECT_EQ(lines.code, 0);
    const QString dumped = QString::fromStdString(qvgtree::readFile(folder.dir.file("dump.txt")));
    // The root weights 10 and 5 become shares of 15: 67% for e4 and 33% for d4.
    EXPECT_TRUE(dumped.contains("e4{67%}") || dumped.contains("d4{33%}")) << dumped.toStdString();

    EXPECT_EQ(exportVia(0, file, 1).text, "Opening book created, total items: 2");
}

TEST_F(ExportTest, AnUnwritablePathKeepsTheFileAndSaysSo)
{
    addProject("fail");
    dpa::Tree* t = activate(0);
    t->expandToPly(1);
    const std::string file = folder.dir.file("keep.pgn");
    qvgtree::writeFile(file, "[Event \"mine\"]\n\n1. e4 *\n");
    const QByteArray before = checksum(file);
    // A folder now holds the name with .tmp added, so no file can be opened for writing there,
    // even by a user whom file permissions would not stop.
    QDir().mkpath(QString::fromStdString(file + ".tmp"));
    prompts::Prompt box = exportVia(1, file);
    EXPECT_EQ(box.kind, prompts::Kind::critical);
    EXPECT_EQ(box.text, QString("Cannot write %1").arg(QString::fromStdString(file)));
    EXPECT_EQ(checksum(file), before);
    // Missing parent folders are not created; the Polyglot export reports the failure as the PGN
    // one does.
    box = exportVia(0, folder.dir.file("no/such/folder/book.bin"));
    EXPECT_EQ(box.kind, prompts::Kind::critical);
}
