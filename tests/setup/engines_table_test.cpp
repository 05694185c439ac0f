// The engine list of the engines page with Stockfish, Fairy-Max and
// Fairy-Stockfish configured: what it shows, how it sorts, the edits it
// accepts and refuses, and the copy dialog's name check.
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyleOptionViewItem>
#include <QPushButton>

#include <json/json.h>

#include "common/formchild.h"
#include "core/base/jsonsavable.h"
#include "enginesfixture.h"
#include "setup/engines/duplicateenginedlg.h"
#include "setup/engines/engineconfigurationtablemodel.h"

using quorvel::Config;
using quorvel::configMng;
using Model = EngineConfigurationTableModel;

namespace {

// Works on EngineConfigurationTableModel and its delegate directly, without a view, and compares
// the cells with the Config objects in configMng and with the saved engines file. An edit goes
// through setData, which checks the value, changes the configuration in place and writes the file;
// a refused value shows a message box and leaves both alone. Engines added straight to configMng
// are picked up by onEnginesReset() or updateConfigList(). The sort column and order are static
// members, so SetUp sets them before the model is built and a model made later takes them over.
class EnginesTableTest : public qvgtest::EnginesFixture {
protected:
    void SetUp() override
    {
        EnginesFixture::SetUp();
        // Every case reaches the three engines; a probe that failed on a
        // busy machine stops here instead of crashing a case.
        ASSERT_NE(stockfish(), nullptr);
        ASSERT_NE(fairyMax(), nullptr);
        ASSERT_NE(fairyStockfish(), nullptr);
        Model::sortColumn = Model::name;
        Model::sortOrder = Qt::AscendingOrder;
        model = std::make_unique<Model>(&delegate);
    }
    int rowOf(const Config* config) const
    {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->getConfig(row) == config) return row;
        }
        return -1;
    }
    // Runs one edit and answers the box it may show.
    std::shared_ptr<qvgtest::MessageBoxRecord> edit(int row, int column, const QVariant& value)
    {
        auto box = qvgtest::answerBox(QMessageBox::Ok);
        // True for refused values as well, so a refusal has to be read from the returned record
        // and the unchanged configuration.
        EXPECT_TRUE(model->setData(model->index(row, column), value, Qt::EditRole));
        // Waits out the 300 ms of the armed answer, so that it cannot click a box of the next
        // edit.
        qvgtest::settle();
        return box;
    }

    // Declared before the model, which is given its address, so that it is destroyed after the
    // model.
    EngineConfigurationDelegate delegate;
    std::unique_ptr<Model> model;
};

TEST_F(EnginesTableTest, ShowsTheThreeEnginesWithTheirProtocols)
{
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 7);
    EXPECT_EQ(model->data(model->index(rowOf(stockfish()), Model::protocol), Qt::DisplayRole).toString(), "uci");
    EXPECT_EQ(model->data(model->index(rowOf(fairyMax()), Model::protocol), Qt::DisplayRole).toString(), "wb");
    EXPECT_EQ(model->data(model->index(rowOf(fairyStockfish()), Model::protocol), Qt::DisplayRole).toString(),
              "uci");
    const int row = rowOf(stockfish());
    EXPECT_EQ(model->data(model->index(row, Model::command), Qt::DisplayRole).toString().toStdString(),
              stockfish()->command);
    EXPECT_TRUE(model->data(model->index(row, Model::color), Qt::DecorationRole).isValid());
    EXPECT_TRUE(model->flags(model->index(row, Model::gpu)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(model->headerData(Model::workingFolder, Qt::Horizontal, Qt::DisplayRole).toString(), "Working Folder");
    EXPECT_EQ(model->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "1");
    // Rows run from 0 to 2 here; one past either end gives null.
    EXPECT_EQ(model->getConfig(3), nullptr);
    EXPECT_EQ(model->getConfig(-1), nullptr);
}

TEST_F(EnginesTableTest, SortsByEloDescendingWithProtocolThenNameTies)
{
    // Equal Elo for all but one: protocol, then name decide (both descending).
    stockfish()->elo = 3000;
    fairyMax()->elo = 0;
    fairyStockfish()->elo = 0;
    // Copied from Stockfish, so it speaks uci like Fairy-Stockfish, and with Elo 0 it ties with
    // that engine on both keys and leaves the name to decide.
    auto* copy = new Config(*stockfish());
    copy->name = copy->fullName = "Another Engine";
    copy->elo = 0;
    ASSERT_TRUE(configMng.insert(copy, true));
    model->onEnginesReset();
    model->sortTable(Model::elo, Qt::DescendingOrder);
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->getConfig(0), stockfish());
    EXPECT_EQ(model->getConfig(1), fairyMax());                 // "wb" > "uci"
    EXPECT_EQ(model->getConfig(2), fairyStockfish());           // "fairy..." > "another..."
    EXPECT_EQ(model->getConfig(3)->name, "Another Engine");
    // The order is shared by every list built later.
    Model later(&delegate);
    EXPECT_EQ(later.getConfig(0), stockfish());
    // Sorting by name ignores letter case.
    model->sortTable(Model::name, Qt::AscendingOrder);
    EXPECT_EQ(model->getConfig(0)->name, "Another Engine");
    // There are 7 columns, so 9 is ignored and the shared sort column stays at name.
    model->sortTable(9, Qt::AscendingOrder);
    EXPECT_EQ(Model::sortColumn, Model::name);
}

TEST_F(EnginesTableTest, RenameIsRefusedForAnotherEnginesNameInAnyCase)
{
    const std::string ownName = stockfish()->name;
    std::string taken = fairyMax()->name;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 become where char is signed.
    for (char& c : taken) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto box = edit(rowOf(stockfish()), Model::name, QString::fromStdString(taken));
    EXPECT_TRUE(box->seen);
    EXPECT_EQ(box->title, "Error");
    EXPECT_EQ(box->text, "Name is taken by another engine");
    EXPECT_EQ(stockfish()->name, ownName);
    EXPECT_FALSE(fileExists(enginesPath));   // a refused edit saves nothing

    // So is the name of an engine the list leaves out, one of another variant.
    auto* xiangqiOnly = new Config(*fairyMax());
    xiangqiOnly->name = xiangqiOnly->fullName = "Elephant Eye";
    // The fixture sets the current variant to standard, so this engine is in configMng but not
    // among the rows: the manager holds 4, the model 3. The name check must therefore ask the
    // manager and not the rows.
    xiangqiOnly->variantSet = {"xiangqi"};
    ASSERT_TRUE(configMng.insert(xiangqiOnly, true));
    model->updateConfigList();
    ASSERT_EQ(model->rowCount(), 3);
    box = edit(rowOf(stockfish()), Model::name, "elephant eye");
    EXPECT_TRUE(box->seen);
    EXPECT_EQ(box->text, "Name is taken by another engine");
    EXPECT_EQ(stockfish()->name, ownName);
    EXPECT_FALSE(fileExists(enginesPath));

    // A change of its own letter case is accepted and written, with a backup.
    std::string upper = ownName;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Kept as a pointer because stockfish() looks for the exact prefix Stockfish and finds nothing
    // once the name is in capitals.
    Config* engine = stockfish();
    box = edit(rowOf(engine), Model::name, QString::fromStdString(upper));
    EXPECT_FALSE(box->seen);
    EXPECT_EQ(engine->name, upper);
    EXPECT_EQ(configMng.get(upper), engine);
    EXPECT_NE(qvgtest::readText(enginesPath).find(upper), std::string::npos);
    // The rename already wrote the file, so this second save has an earlier one to put by.
    box = edit(rowOf(engine), Model::elo, 2800);
    EXPECT_TRUE(fileExists(enginesPath + ".bk"));
    EXPECT_EQ(engine->elo, 2800);
}

// A combination names its members: a renamed member stays in it.
TEST_F(EnginesTableTest, RenamedEngineStaysAMemberOfItsCombinations)
{
    auto* mix = new Config();
    mix->name = mix->fullName = "Pair";
    mix->protocol = quorvel::Protocol::mix;
    mix->detailsPending = false;
    mix->mixType = quorvel::MixType::random;
    quorvel::MixConfig a, b;
    a.name = stockfish()->name;
    b.name = fairyMax()->name;
    mix->engines = { a, b };
    ASSERT_TRUE(configMng.insert(mix, true));
    model->updateConfigList();
    const std::string otherName = fairyMax()->name;

    // Held across the loop, since neither new name begins with Stockfish in that spelling and
    // stockfish() would return null.
    Config* engine = stockfish();
    std::string lower = engine->name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The first name carries quotes and a non-ASCII letter, which have to survive being written as
    // JSON. The second rename starts from that name, so the membership has to follow twice in a
    // row.
    for (const std::string& newName : {std::string("SF \"fifteen\" \u00fc"), lower}) {
        auto box = edit(rowOf(engine), Model::name, QString::fromStdString(newName));
        EXPECT_FALSE(box->seen);
        ASSERT_EQ(engine->name, newName);
        const Config* pair = configMng.get("Pair");
        ASSERT_NE(pair, nullptr);
        ASSERT_EQ(pair->engines.size(), 2u);
        EXPECT_EQ(pair->engines[0].name, newName);
        EXPECT_EQ(pair->engines[1].name, otherName);
    }

    // So the engines file says.
    configMng.clear();
    // Rebuilds the list from the file. Pointers taken before the clear are not used from here on;
    // the checks work with copied strings and new lookups.
    ASSERT_TRUE(configMng.loadFromJsonFile(enginesPath, false));
    const Config* pair = configMng.get("Pair");
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(pair->engines.size(), 2u);
    EXPECT_EQ(pair->engines[0].name, lower);
    EXPECT_NE(configMng.get(pair->engines[0].name), nullptr);
    EXPECT_EQ(pair->engines[1].name, otherName);
}

TEST_F(EnginesTableTest, EloCommandAndProtocolEdits)
{
    Config* engine = stockfish();
    const int row = rowOf(engine);
    // A negative rating is accepted and clamped: -50 becomes 0, no box appears and the file is
    // written. Zero shows as a blank cell, while the editor still gets the number 0.
    auto box = edit(row, Model::elo, -50);
    EXPECT_FALSE(box->seen);
    EXPECT_EQ(engine->elo, 0);
    EXPECT_FALSE(model->data(model->index(row, Model::elo), Qt::DisplayRole).isValid());
    EXPECT_EQ(model->data(model->index(row, Model::elo), Qt::EditRole).toInt(), 0);
    EXPECT_TRUE(fileExists(enginesPath));

    const std::string command = engine->command;
    box = edit(row, Model::command, QString());
    EXPECT_EQ(box->text, "String cannot be empty");
    EXPECT_EQ(engine->command, command);

    box = edit(row, Model::protocol, "telepathy");
    EXPECT_EQ(box->text, "Incorrect protocol string");
    EXPECT_EQ(engine->protocol, quorvel::Protocol::uci);

    box = edit(row, Model::workingFolder, QString());   // may be empty
    EXPECT_FALSE(box->seen);
    EXPECT_EQ(engine->workingFolder, "");

    box = edit(row, Model::gpu, Qt::Checked);
    EXPECT_TRUE(engine->gpu);
    // Called directly because edit() expects true: the colour column refuses this value with a
    // plain false.
    EXPECT_FALSE(model->setData(model->index(row, Model::color), 5));

    // The file holds what the list holds.
    Json::Value file;
    ASSERT_TRUE(quorvel::JsonSavable::loadFromJsonFile(enginesPath, file, false));
    ASSERT_TRUE(file.isArray());
    EXPECT_EQ(file.size(), 3u);
}

TEST_F(EnginesTableTest, ProtocolComboEditsTheConfiguration)
{
    const int row = rowOf(fairyMax());
    // Declared before the editor, so the editor is deleted first and removes itself from its
    // parent's children. In the other order both would delete it.
    QWidget parent;
    QStyleOptionViewItem option;
    const QModelIndex index = model->index(row, Model::protocol);
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, option, index));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(combo, nullptr);
    delegate.setEditorData(combo, index);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2), "mix");
    EXPECT_EQ(combo->currentText(), "wb");
    // The items are uci, wb and mix, so index 0 moves the engine from wb to uci once setModelData
    // hands the choice to the model.
    combo->setCurrentIndex(0);
    delegate.setModelData(combo, model.get(), index);
    EXPECT_EQ(fairyMax()->protocol, quorvel::Protocol::uci);
    EXPECT_TRUE(fileExists(enginesPath));
}

TEST_F(EnginesTableTest, NetEngineRowIsReadOnlyAndHasNoSwatchUntilItsDetailsArrive)
{
    auto* net = new Config();
    net->name = net->fullName = "rm:ann:Stockfish";
    net->netEngine = true;
    net->detailsPending = true;
    ASSERT_TRUE(configMng.insert(net, true));
    model->onEnginesReset();
    const int row = rowOf(configMng.get("rm:ann:Stockfish"));
    // rowOf gives -1 for an engine the model leaves out, and the negative checks below could then
    // pass on an invalid index.
    ASSERT_GE(row, 0);
    for (int column = 0; column < Model::columnTotal; ++column) {
        EXPECT_FALSE(model->flags(model->index(row, column)) & Qt::ItemIsEditable) << column;
    }
    EXPECT_FALSE(model->data(model->index(row, Model::color), Qt::DecorationRole).isValid());
}

TEST_F(EnginesTableTest, DuplicateButtonNeedsAFreeName)
{
    DuplicateEngineDlg dlg(stockfish());
    EXPECT_EQ(qvgtest::formChild<QLineEdit>(dlg, "nameLineEdit")->text().toStdString(), stockfish()->name + " dup");
    EXPECT_TRUE(qvgtest::formChild<QAbstractButton>(dlg, "duplicateBtn")->isEnabled());
    // The top byte is the alpha: 0xff336699 shifted right by 24 gives 0xff, so the proposed colour
    // has to be fully opaque.
    EXPECT_EQ(dlg.color >> 24, 0xffu);
    qvgtest::formChild<QLineEdit>(dlg, "nameLineEdit")->setText("");
    EXPECT_FALSE(qvgtest::formChild<QAbstractButton>(dlg, "duplicateBtn")->isEnabled());
    std::string lower = fairyMax()->name;
    quorvel::toLower(lower);
    qvgtest::formChild<QLineEdit>(dlg, "nameLineEdit")->setText(QString::fromStdString(lower));
    EXPECT_FALSE(qvgtest::formChild<QAbstractButton>(dlg, "duplicateBtn")->isEnabled());
    qvgtest::formChild<QLineEdit>(dlg, "nameLineEdit")->setText("My Copy");
    EXPECT_TRUE(qvgtest::formChild<QAbstractButton>(dlg, "duplicateBtn")->isEnabled());
    EXPECT_EQ(dlg.getNewName(), "My Copy");
    EXPECT_EQ(dlg.windowTitle(), "Duplicate Engine");
}

TEST_F(EnginesTableTest, EmptyListIgnoresSorting)
{
    configMng.clear();
    model->onEnginesReset();
    EXPECT_EQ(model->rowCount(), 0);
    model->sortTable(Model::elo, Qt::DescendingOrder);
    // A sort request on an empty list is not stored, so the column is still the name that SetUp
    // chose, not elo.
    EXPECT_EQ(Model::sortColumn, Model::name);
    EXPECT_EQ(model->getConfig(0), nullptr);
}

}  // namespace
