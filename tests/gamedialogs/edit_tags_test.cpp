// "Edit PGN tags": the model under Qt's model tester, its data and colours,
// the tag a new row gets, the double-tag check that keeps OK off (after a
// combo box change, a typed tag and Delete), Cancel and OK, and the game's
// PGN read back by pgn-extract.
#include <QAbstractItemModelTester>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QToolButton>

#include "common/testdata.h"
#include "core/text/pgnwriter.h"
#include "dialogs/tags/edittagdlg.h"
#include "dialogs/tags/edittagmodel.h"
#include "engine/player/player.h"
#include "gamedialogsfixture.h"

namespace {

using gamedialogstest::GameDialogFixture;
using gamedialogstest::RecordingScene;
using quorvel::PGNTag;
using quorvel::PGNTagValue;

// The background expected for each row whose tag occurs more than once.
const QColor pink(255, 170, 170);
const QColor grey(204, 204, 204);

// Checks the tag editor from the model up to the saved PGN. The model edits a vector it is given
// by pointer, the dialog puts that model behind a table with a combo box delegate, and only OK
// carries the rows over to the game. The helpers find the widgets by object name, and pickTag
// drives the delegate without opening an editor in the view. Tests of the dialog open a game
// first, because the dialog takes its tags from there.
class EditTagsTest : public GameDialogFixture {
protected:
    static QPushButton* okOf(EditTagDlg& dlg)
    {
        return dlg.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    }
    static QTableView* tableOf(EditTagDlg& dlg) { return dlg.findChild<QTableView*>("tableView"); }
    static QLabel* errorOf(EditTagDlg& dlg) { return dlg.findChild<QLabel*>("errorLabel"); }

    // Picks the tag of a row with the delegate's combo box, as a user does.
    static void pickTag(EditTagDlg& dlg, int row, const QString& name)
    {
        QTableView* view = tableOf(dlg);
        const QModelIndex index = view->model()->index(row, 0);
        QAbstractItemDelegate* delegate = view->itemDelegateForColumn(0);
        // createEditor hands over the widget, and the unique_ptr deletes it at the end of the
        // helper, before its parent viewport goes.
        std::unique_ptr<QWidget> editor(delegate->createEditor(view->viewport(), QStyleOptionViewItem(), index));
        auto combo = qobject_cast<QComboBox*>(editor.get());
        ASSERT_NE(combo, nullptr);
        delegate->setEditorData(combo, index);
        // One entry for each known tag; the list is not shortened by the tags other rows hold.
        ASSERT_EQ(combo->count(), 27);
        // findText gives -1 for an unknown name, which would clear the combo box, so callers must
        // pass an exact tag name.
        combo->setCurrentIndex(combo->findText(name));
        delegate->setModelData(combo, view->model(), index);
    }

    static std::vector<PGNTagValue> tagsOf(const quorvel::Game* game) { return game->getPgnTagValues(); }
    // Plain integers let whole tag lists be compared in one step and printed readably on failure.
    static std::vector<int> tagNumbers(const std::vector<PGNTagValue>& tags)
    {
        std::vector<int> numbers;
        for (const PGNTagValue& t : tags) numbers.push_back(static_cast<int>(t.tag));
        return numbers;
    }
};

TEST_F(EditTagsTest, ModelPassesTheModelTesterAndShowsItsRoles)
{
    // Rows 0 and 3 both hold Event. The model works directly on this vector, so the edits further
    // down are checked in tags itself.
    std::vector<PGNTagValue> tags = {
        {PGNTag::Event, "Club"}, {PGNTag::Date, "2024.01.01"}, {PGNTag::Site, "Here"}, {PGNTag::Event, "Again"}};
    EditPgnTagTableModel model(&tags, nullptr);
    // The tester stays attached to the end of the test and so watches the later edits too; a
    // broken model rule ends the run.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 4);
    ASSERT_EQ(model.columnCount(), 2);

    struct Cell {
        int row, column, role;
        QVariant value;
    };
    // Both cells of a double row are pink, row 3 as well as row 0. Column 0 has no EditRole value,
    // and a role the model does not serve gives an empty QVariant.
    const Cell cells[] = {
        {0, 0, Qt::DisplayRole, QString("Event")}, {0, 1, Qt::DisplayRole, QString("Club")},
        {0, 0, Qt::EditRole, QVariant()},          {0, 1, Qt::EditRole, QString("Club")},
        {0, 0, Qt::BackgroundRole, pink},          {3, 1, Qt::BackgroundRole, pink},
        {1, 0, Qt::BackgroundRole, grey},          {1, 1, Qt::BackgroundRole, grey},
        {2, 0, Qt::BackgroundRole, QVariant()},    {2, 0, Qt::ToolTipRole, QVariant()},
    };
    model.verifyData();
    for (const Cell& c : cells) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column << " role " << c.role);
        EXPECT_EQ(model.data(model.index(c.row, c.column), c.role), c.value);
    }
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Tag");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Value");
    // Vertical headers count from 1, so row 3 shows "4".
    EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "1");
    EXPECT_EQ(model.headerData(3, Qt::Vertical, Qt::DisplayRole).toString(), "4");
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);

    // A typed name is taken when it is known, exactly; the value as text.
    EXPECT_TRUE(model.setData(model.index(3, 0), "Round", Qt::EditRole));
    EXPECT_EQ(tags[3].tag, PGNTag::Round);
    // The wrong case is no known name: setData still returns true, but the tag stays Round.
    EXPECT_TRUE(model.setData(model.index(3, 0), "round", Qt::EditRole));
    EXPECT_EQ(tags[3].tag, PGNTag::Round);
    EXPECT_TRUE(model.setData(model.index(3, 1), "Müller", Qt::EditRole));
    EXPECT_EQ(tags[3].value, "Müller");
    // index(9, 1) lies outside the four rows and is therefore invalid, which setData must refuse.
    EXPECT_FALSE(model.setData(model.index(9, 1), "x", Qt::EditRole));
    // Row 3 is now Round, so Event occurs once and verifyData reports no double tag.
    EXPECT_FALSE(model.verifyData());
}

TEST_F(EditTagsTest, AddTakesTheFirstTagNoRowHolds)
{
    // Built from the program's own tag table, so the full list follows that table when it grows.
    auto all = [] {
        std::vector<PGNTagValue> tags;
        for (const quorvel::PGNTagRecord& r : quorvel::pgnTagRecordVec) tags.push_back({r.tag, ""});
        return tags;
    };
    auto allBut = [&all](PGNTag missing) {
        std::vector<PGNTagValue> tags;
        for (const PGNTagValue& t : all()) {
            if (t.tag != missing) tags.push_back(t);
        }
        return tags;
    };
    struct Case {
        const char* label;
        std::vector<PGNTagValue> tags;
        int added;   // -1: nothing
    };
    // The proposal follows the order of the tag table, not the order of the rows: the table begins
    // with Event, EventDate, EventSponsor and Site. With Event, Site and Date taken, the first
    // free one is still EventDate.
    const std::vector<Case> cases = {
        {"empty", {}, int(PGNTag::Event)},
        {"after Event", {{PGNTag::Event, "E"}}, int(PGNTag::EventDate)},
        {"Event, Site, Date", {{PGNTag::Event, ""}, {PGNTag::Site, ""}, {PGNTag::Date, ""}}, int(PGNTag::EventDate)},
        {"the first three", {{PGNTag::Event, ""}, {PGNTag::EventDate, ""}, {PGNTag::EventSponsor, ""}},
         int(PGNTag::Site)},
        {"all but Date", allBut(PGNTag::Date), int(PGNTag::Date)},
        {"all 27", all(), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The model appends to the vector it is given, so it gets a copy and c.tags keeps the size
        // to compare with.
        std::vector<PGNTagValue> tags = c.tags;
        EditPgnTagTableModel model(&tags, nullptr);
        QSignalSpy changed(&model, &EditPgnTagTableModel::signalDataChanged);
        model.addNewTag();
        // With all tags taken, neither a row nor a signal may appear.
        if (c.added < 0) {
            EXPECT_EQ(tags.size(), c.tags.size());
            EXPECT_EQ(changed.count(), 0);
        } else {
            ASSERT_EQ(tags.size(), c.tags.size() + 1);
            EXPECT_EQ(int(tags.back().tag), c.added);
            EXPECT_EQ(tags.back().value, "");
            EXPECT_EQ(changed.count(), 1);
        }
    }
}

TEST_F(EditTagsTest, ADoubleTagKeepsOkOffUntilItIsGone)
{
    RecordingScene* scene = openGame("[Event \"Club\"]\n[Site \"Here\"]\n[White \"A\"]\n[Black \"B\"]\n\n1. e4 *\n");
    ASSERT_NE(scene->getGame(), nullptr);
    EditTagDlg dlg(nullptr);
    // The game text has four tags, but White and Black get no row, which leaves Event and Site.
    ASSERT_EQ(dlg.tags().size(), 2u);
    EXPECT_TRUE(okOf(dlg)->isEnabled());
    // isHidden is asked because the dialog is never shown here: isVisible would be false for the
    // label in either state.
    EXPECT_TRUE(errorOf(dlg)->isHidden());

    // The combo box makes Site a second Event: both rows pink, OK off.
    pickTag(dlg, 1, "Event");
    QAbstractItemModel* model = tableOf(dlg)->model();
    EXPECT_EQ(errorOf(dlg)->text(), "Error: double tags");
    EXPECT_FALSE(errorOf(dlg)->isHidden());
    EXPECT_FALSE(okOf(dlg)->isEnabled());
    EXPECT_EQ(model->data(model->index(0, 0), Qt::BackgroundRole), QVariant(pink));
    EXPECT_EQ(model->data(model->index(1, 1), Qt::BackgroundRole), QVariant(pink));
    // A direct call goes past the disabled button, so the dialog itself has to refuse double tags.
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);

    // Back to Site: the error goes.
    pickTag(dlg, 1, "Site");
    EXPECT_TRUE(errorOf(dlg)->isHidden());
    EXPECT_TRUE(okOf(dlg)->isEnabled());

    // A tag typed into the model is checked as well.
    model->setData(model->index(1, 0), "Event", Qt::EditRole);
    EXPECT_FALSE(okOf(dlg)->isEnabled());

    // Deleting one of the two clears it.
    tableOf(dlg)->selectRow(1);
    dlg.findChild<QToolButton*>("delBtn")->click();
    EXPECT_EQ(dlg.tags().size(), 1u);
    EXPECT_TRUE(okOf(dlg)->isEnabled());
    EXPECT_TRUE(errorOf(dlg)->isHidden());
}

TEST_F(EditTagsTest, DeleteNeedsASelectedRow)
{
    openGame("[Event \"E\"]\n[Site \"S\"]\n[Round \"3\"]\n\n1. e4 *\n");
    EditTagDlg dlg(nullptr);
    ASSERT_EQ(dlg.tags().size(), 3u);
    auto del = dlg.findChild<QToolButton*>("delBtn");
    // Clears whatever row the dialog may have selected by itself, so that Delete really has
    // nothing to work on.
    tableOf(dlg)->clearSelection();
    del->click();
    EXPECT_EQ(dlg.tags().size(), 3u);
    tableOf(dlg)->selectRow(1);
    del->click();
    // Row 1 was Site; Event and Round must keep their order.
    EXPECT_EQ(tagNumbers(dlg.tags()), std::vector<int>({int(PGNTag::Event), int(PGNTag::Round)}));
}

TEST_F(EditTagsTest, CancelKeepsTheGamesTagsAndOkReplacesThem)
{
    RecordingScene* scene = openGame("[Event \"Club\"]\n[White \"A\"]\n[Black \"B\"]\n\n1. e4 *\n");
    const quorvel::Game* game = scene->getGame();
    {
        EditTagDlg dlg(nullptr);
        dlg.findChild<QToolButton*>("addBtn")->click();
        // Both a new row and a changed value are given up by reject, so the game must still have
        // one tag with its old value.
        tableOf(dlg)->model()->setData(tableOf(dlg)->model()->index(0, 1), "Changed", Qt::EditRole);
        dlg.reject();
    }
    ASSERT_EQ(tagsOf(game).size(), 1u);
    EXPECT_EQ(tagsOf(game)[0].value, "Club");

    EditTagDlg dlg(nullptr);
    dlg.findChild<QToolButton*>("addBtn")->click();
    QAbstractItemModel* model = tableOf(dlg)->model();
    // Row 1 is the row just added. Its tag is left as proposed, EventDate, since Event is already
    // held by row 0.
    model->setData(model->index(1, 1), "2024.05.06", Qt::EditRole);
    model->setData(model->index(0, 1), "Club night", Qt::EditRole);
    okOf(dlg)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    const std::vector<PGNTagValue> stored = tagsOf(game);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].tag, PGNTag::Event);
    EXPECT_EQ(stored[0].value, "Club night");
    EXPECT_EQ(stored[1].tag, PGNTag::EventDate);
    EXPECT_EQ(stored[1].value, "2024.05.06");
}

// "+" proposes a tag and opens its list; a pick from the list is the row's
// tag at once, as the user sees it.
TEST_F(EditTagsTest, AddOpensTheNewRowsTagListAndAPickIsTakenAtOnce)
{
    RecordingScene* scene = openGame("[Event \"Club\"]\n[White \"A\"]\n[Black \"B\"]\n\n1. e4 *\n");
    ASSERT_NE(scene->getGame(), nullptr);
    EditTagDlg dlg(nullptr);
    // The other tests leave the dialog unshown; this one needs the view to open a real editor in
    // its viewport.
    dlg.show();
    QTableView* view = tableOf(dlg);
    const int before = view->model()->rowCount();
    dlg.findChild<QToolButton*>("addBtn")->click();
    ASSERT_EQ(view->model()->rowCount(), before + 1);
    auto combo = view->viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(view->currentIndex(), view->model()->index(before, 0));
    // Event is taken, so the table's next tag is proposed and already chosen in the open list.
    EXPECT_EQ(combo->currentText(), "EventDate");
    combo->setCurrentIndex(combo->findText("Annotator"));
    // setCurrentIndex does not emit activated, which Qt sends only when the user picks an entry,
    // so the pick is completed by hand.
    emit combo->activated(combo->currentIndex());
    // A closed editor is removed with a deferred delete. No event loop runs here, so without this
    // call the combo box would still be found by the last check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dlg.tags().back().tag, PGNTag::Annotator);
    EXPECT_EQ(view->model()->index(before, 0).data().toString(), "Annotator");
    EXPECT_EQ(view->viewport()->findChild<QComboBox*>(), nullptr);
}

TEST_F(EditTagsTest, PgnExtractReadsTheEditedGameWithoutWarnings)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", pgnExtract);
    RecordingScene* scene = openGame("[White \"Ann\"]\n[Black \"Bob\"]\n\n1. e4 e5 2. Nf3 *\n");
    quorvel::Game* game = scene->getGame();
    {
        EditTagDlg dlg(nullptr);
        QAbstractItemModel* model = tableOf(dlg)->model();
        // "+" appends, so the new row is the last one. It gets a proposed tag first, which is then
        // overwritten by name.
        auto addRow = [&](const QString& tag, const QString& value) {
            dlg.findChild<QToolButton*>("addBtn")->click();
            const int row = model->rowCount() - 1;
            model->setData(model->index(row, 0), tag, Qt::EditRole);
            model->setData(model->index(row, 1), value, Qt::EditRole);
        };
        // The inner quotes must come out escaped with backslashes, as the expected lines below
        // have them.
        addRow("Event", "Club \"night\"");
        addRow("Annotator", "Zoë");
        addRow("White", "Someone else");   // rewritten by the game
        addRow("PlyCount", "99");          // rewritten by the game
        ASSERT_TRUE(okOf(dlg)->isEnabled());
        okOf(dlg)->click();
    }
    // Written after the dialog has closed, so the text can only hold what OK stored in the game.
    const std::string pgn = game->toPgn(quorvel::Notation::san, quorvel::moveFormat,
                                        quorvel::CommentComputerInfoType::none, -1, true);
    qvgtest::TempDir files;
    const QString in = QString::fromStdString(files.file("game.pgn"));
    const QString out = QString::fromStdString(files.file("out.pgn"));
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(pgn));
    }
    QProcess run;
    run.start(QString::fromStdString(pgnExtract), {in, "-o", out});
    ASSERT_TRUE(run.waitForFinished(20000));
    // pgn-extract sends its messages and the game count to standard error, while the game itself
    // goes to the output file.
    const QString errors = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_FALSE(errors.contains("Line number")) << errors.toStdString() << pgn;
    EXPECT_TRUE(errors.contains("1 game matched out of 1.")) << errors.toStdString();
    QFile read(out);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(read.readAll());
    // The tags the game writes itself come from the game, not the editor.
    // (the name the game shows: the player prefix never reaches a PGN)
    const std::string white =
        "[White \"" + quorvel::Human::getPureHumanName(game->getPlayer(quorvel::Side::white)->getName()) + "\"]";
    // PlyCount is 3 for e4, e5 and Nf3, not the 99 entered in the editor.
    for (const std::string& line : {std::string("[Event \"Club \\\"night\\\"\"]"), std::string("[Annotator \"Zoë\"]"),
                                    white, std::string("[PlyCount \"3\"]"), std::string("1. e4 e5 2. Nf3")}) {
        EXPECT_TRUE(text.contains(QString::fromStdString(line))) << line << "\n" << text.toStdString();
    }
    // Finding the right lines is not enough: a second White or PlyCount tag with the typed value
    // would also pass the loop above.
    EXPECT_FALSE(text.contains("Someone else"));
    EXPECT_FALSE(text.contains("99"));
}

}  // namespace
