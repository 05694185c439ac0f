// The option editor on real engines: its rows against what Stockfish
// reports, default markers, path choosers, the variant combo of
// Fairy-Stockfish, text sorting, reset, the JSON editor and the refresh
// that follows a change of the list made on another thread.
#include <QComboBox>
#include <QLabel>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <map>
#include <set>
#include <thread>

#include "common/formchild.h"
#include "app/dialogs/editjsondlg.h"
#include "enginesfixture.h"
#include "setup/engines/engineoptionwidget.h"
#include "setup/mix/mixenginewidget.h"

using quorvel::Config;
using quorvel::configMng;
using quorvel::Option;
using quorvel::OptionType;

namespace {

// Runs the program as a child process and returns the names in its "option name" lines, a second
// source to hold the widget's rows against. The waits are bounded, so a program that stays silent
// gives fewer names, not a hang.
std::set<std::string> uciOptionNames(const std::string& program)
{
    QProcess process;
    process.start(QString::fromStdString(program), QStringList());
    EXPECT_TRUE(process.waitForStarted(5000));
    process.write("uci\n");
    // The reply comes in pieces of any length, so the pieces are gathered and "uciok" is sought in
    // the whole buffer. Five seconds without new output end the loop too.
    QByteArray out;
    while (!out.contains("uciok") && process.waitForReadyRead(5000)) out += process.readAll();
    process.write("quit\n");
    // A program that ignores "quit" for five seconds is killed. The second wait lets the killed
    // process end before the QProcess object is destroyed.
    if (!process.waitForFinished(5000)) process.kill();
    process.waitForFinished(2000);
    std::set<std::string> names;
    for (const QByteArray& line : out.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (!text.startsWith("option name ")) continue;
        // "option name " is 12 characters long. In "option name Hash type spin", " type " is found
        // at 16, so mid(12, 4) gives "Hash". Cutting at " type " and not at a blank keeps names
        // like "Debug Log File" whole.
        const int type = text.indexOf(" type ");
        names.insert(text.mid(12, type - 12).toStdString());
    }
    return names;
}

// Gives the tests two ways into the widget: from an option's name to its row, and from its name to
// the file chooser that the delegate opens. The widget edits the engines in the shared list
// directly, so the tests read the results from the Config and its options.
class EngineOptionsTest : public qvgtest::EnginesFixture {
protected:
    // A row is an index into the model's optionList, and sorting reorders that list. A row number
    // therefore has to be looked up again after a sort. -1 means that no row has the name.
    int rowOf(EngineOptionWidget& widget, const std::string& name) const
    {
        for (int row = 0; row < widget.model->rowCount(); ++row) {
            if (widget.model->optionList[static_cast<size_t>(row)]->name == name) return row;
        }
        return -1;
    }
    // Needs a widget that already shows an engine, since the option is taken from shownConfig().
    // The dialog is then found as a child of the widget. With two choosers open findChild could
    // return the earlier one, so callers delete theirs before opening the next.
    QFileDialog* openChooser(EngineOptionWidget& widget, const std::string& name)
    {
        Option* option = widget.shownConfig()->getOption(name);
        EXPECT_NE(option, nullptr) << name;
        if (!option) return nullptr;
        widget.delegate->browse(option);
        return widget.findChild<QFileDialog*>();
    }
};

// Both sides are compared as sets, so a row that Stockfish does not report fails just as a
// reported option without a row does. The order of the rows is checked separately at the end.
TEST_F(EngineOptionsTest, RowsAreWhatStockfishReports)
{
    Config* engine = stockfish();
    ASSERT_NE(engine, nullptr);
    EngineOptionWidget widget;
    widget.updateWithEngine(engine);
    std::set<std::string> rows;
    for (const Option* option : widget.model->optionList) rows.insert(option->name);
    // The program sets UCI_AnalyseMode itself; it is not the user's to edit.
    std::set<std::string> reported = uciOptionNames(engine->command);
    reported.erase("UCI_AnalyseMode");
    EXPECT_EQ(rows, reported);
    EXPECT_TRUE(qvgtest::formChild<QToolButton>(widget, "jsonBtn")->isEnabled());
    EXPECT_TRUE(qvgtest::formChild<QToolButton>(widget, "resetBtn")->isEnabled());
    EXPECT_EQ(qvgtest::formChild<QLabel>(widget, "titleLabel")->text().toStdString(), "Engine options (" + engine->name + "):");
    // Name ascending without case at first.
    for (size_t i = 1; i < widget.model->optionList.size(); ++i) {
        // Copies are lowered, not the names in the model, which later lookups compare with exact
        // case.
        std::string a = widget.model->optionList[i - 1]->name, b = widget.model->optionList[i]->name;
        quorvel::toLower(a);
        quorvel::toLower(b);
        EXPECT_LE(a, b);
    }
}

// A null engine is valid input: the title then loses the name in brackets, and both buttons that
// act on an engine are off.
TEST_F(EngineOptionsTest, NoEngineShowsAnEmptyTableAndDisabledButtons)
{
    EngineOptionWidget widget;
    widget.updateWithEngine(nullptr);
    EXPECT_EQ(qvgtest::formChild<QLabel>(widget, "titleLabel")->text(), "Engine options:");
    EXPECT_EQ(widget.model->rowCount(), 0);
    EXPECT_FALSE(qvgtest::formChild<QToolButton>(widget, "jsonBtn")->isEnabled());
    EXPECT_FALSE(qvgtest::formChild<QToolButton>(widget, "resetBtn")->isEnabled());
}

// Follows one spin option from its default to an edited value, checking the marker text at both
// ends. The edit takes the steps a table view would take: create the editor, fill it from the
// model, write it back.
TEST_F(EngineOptionsTest, HashMarkerIsGreyAtItsDefaultAndRedOtherwise)
{
    EngineOptionWidget widget;
    widget.updateWithEngine(stockfish());
    Option* hash = stockfish()->getOption("Hash");
    ASSERT_NE(hash, nullptr);
    EXPECT_EQ(hash->spinDefault, 16);
    // Set by hand so that the grey check does not depend on the value the fixture's engine came
    // with.
    hash->spinValue = 16;
    EXPECT_NE(EngineOptionDelegate::htmlText(hash).indexOf("#aaaaaa"), -1);
    const int row = rowOf(widget, "Hash");
    ASSERT_GE(row, 0);
    // Through the spin editor, clamped to the range.
    QWidget parent;
    QStyleOptionViewItem style;
    const QModelIndex index = widget.model->index(row, 1);
    // An editor is by Qt custom a child of the parent it is given, yet here the pointer deletes
    // it. It is declared after parent, so it goes first and leaves the parent's child list. In the
    // other order it would be deleted twice.
    std::unique_ptr<QWidget> editor(widget.delegate->createEditor(&parent, style, index));
    auto* spin = qobject_cast<QSpinBox*>(editor.get());
    ASSERT_NE(spin, nullptr);
    widget.delegate->setEditorData(spin, index);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_TRUE(spin->suffix().startsWith("\t\t[1 → "));
    spin->setValue(64);
    widget.delegate->setModelData(spin, widget.model, index);
    EXPECT_EQ(hash->spinValue, 64);
    const QString html = EngineOptionDelegate::htmlText(hash);
    EXPECT_NE(html.indexOf("#ff4444"), -1);
    // The marker names the default first and then the start of the range: 16 is the default, 1 the
    // minimum. It keeps showing 16 while the value is 64.
    EXPECT_NE(html.indexOf("[16, 1→"), -1);
    // No save is called here: setModelData alone has to bring the new value into the engines file.
    EXPECT_NE(qvgtest::readText(enginesPath).find("64"), std::string::npos);
    // Check options show their default as text.
    Option* ponder = stockfish()->getOption("Ponder");
    ASSERT_NE(ponder, nullptr);
    EXPECT_NE(EngineOptionDelegate::htmlText(ponder).indexOf("[false]"), -1);
}

// The name of an option decides whether it holds a path, and its kind decides the chooser: a file
// dialog in save mode, which also accepts a name that does not exist yet, or one for directories.
TEST_F(EngineOptionsTest, PathOptionsGetTheRightChooser)
{
    EXPECT_TRUE(isStringAboutPath("SyzygyPath"));
    EXPECT_TRUE(isStringAboutPath("EvalFile"));
    EXPECT_TRUE(isStringAboutPath("Debug Log File"));
    EXPECT_TRUE(isStringAboutPath("Book folder"));
    EXPECT_FALSE(isStringAboutPath("Hash"));

    EngineOptionWidget widget;
    widget.updateWithEngine(stockfish());
    for (const char* name : { "Debug Log File", "EvalFile" }) {
        QFileDialog* chooser = openChooser(widget, name);
        ASSERT_NE(chooser, nullptr) << name;
        EXPECT_EQ(chooser->fileMode(), QFileDialog::AnyFile) << name;
        EXPECT_EQ(chooser->acceptMode(), QFileDialog::AcceptSave) << name;
        // Emitting the signal by hand stands for the user's choice, so the file need not exist.
        // The option must hold the path as soon as the emit returns.
        emit chooser->fileSelected("/tmp/chosen.nnue");
        EXPECT_EQ(stockfish()->getOption(name)->valueString, "/tmp/chosen.nnue");
        // Has to go before the next round, or openChooser could find this dialog again.
        delete chooser;
    }
    QFileDialog* chooser = openChooser(widget, "SyzygyPath");
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(chooser->testOption(QFileDialog::ShowDirsOnly));
    delete chooser;
}

// The chooser is opened for an option of one engine and answers when that engine has left the list
// and another is shown. Both engines have a SyzygyPath, so a handler that went by the option's
// name alone would write the path into the wrong engine.
TEST_F(EngineOptionsTest, ChooserReportingAfterItsEngineWentChangesNothing)
{
    EngineOptionWidget widget;
    Config* engine = stockfish();
    const std::string name = engine->name;
    widget.updateWithEngine(engine);
    QFileDialog* chooser = openChooser(widget, "SyzygyPath");
    ASSERT_NE(chooser, nullptr);
    // The engine goes while the chooser is open; another takes the view.
    ASSERT_TRUE(configMng.remove(name));
    widget.updateWithEngine(fairyStockfish());
    // Read after the view has switched and before the signal, so a difference can come from the
    // late answer alone.
    const std::string before = fairyStockfish()->getOption("SyzygyPath")->valueString;
    emit chooser->fileSelected("/tmp/tables");
    EXPECT_EQ(fairyStockfish()->getOption("SyzygyPath")->valueString, before);
    delete chooser;
    delete engine;   // unlinked from the list, so ours to free
}

// The combo has one entry for each choice of the option and starts at the current value. After the
// edit, the option and the cell's display text must both hold the new variant.
TEST_F(EngineOptionsTest, VariantOptionEditsInAComboOfItsChoices)
{
    Config* engine = fairyStockfish();
    ASSERT_NE(engine, nullptr);
    EngineOptionWidget widget;
    widget.updateWithEngine(engine);
    const int row = rowOf(widget, "UCI_Variant");
    ASSERT_GE(row, 0);
    // The model's list holds pointers to the engine's own options, so what the delegate writes can
    // be read back through engine->getOption().
    const Option* option = widget.model->optionList[static_cast<size_t>(row)];
    ASSERT_EQ(option->type, OptionType::combo);
    QWidget parent;
    QStyleOptionViewItem style;
    const QModelIndex index = widget.model->index(row, 1);
    std::unique_ptr<QWidget> editor(widget.delegate->createEditor(&parent, style, index));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(combo, nullptr);
    widget.delegate->setEditorData(combo, index);
    EXPECT_EQ(combo->count(), static_cast<int>(option->choices.size()));
    EXPECT_EQ(combo->currentText(), "chess");
    combo->setCurrentText("xiangqi");
    widget.delegate->setModelData(combo, widget.model, index);
    EXPECT_EQ(engine->getOption("UCI_Variant")->valueString, "xiangqi");
    EXPECT_EQ(widget.model->data(index, Qt::DisplayRole).toString(), "xiangqi");
}

TEST_F(EngineOptionsTest, ValueColumnSortsAsTextAndResetRestoresDefaults)
{
    Config* engine = stockfish();
    // 10 and 9 are picked because the two orders differ: as numbers 9 comes first, as text "10"
    // does, since '1' sorts before '9'. They are set before the widget gets the engine, so no
    // refresh is needed.
    engine->getOption("MultiPV")->spinValue = 10;
    engine->getOption("Threads")->spinValue = 9;
    // Gives the reset a check option to restore besides the two spins.
    engine->getOption("Ponder")->checkValue = true;
    EngineOptionWidget widget;
    widget.updateWithEngine(engine);
    // Moving the sort indicator to column 1 stands for a click on the value header and reorders
    // optionList. The rows are looked up after it for that reason.
    qvgtest::formChild<QTableView>(widget, "tableView")->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    const int multiPv = rowOf(widget, "MultiPV");
    const int threads = rowOf(widget, "Threads");
    EXPECT_LT(multiPv, threads);   // "10" < "9"
    for (size_t i = 1; i < widget.model->optionList.size(); ++i) {
        EXPECT_LE(widget.model->optionList[i - 1]->getValueAsString(),
                  widget.model->optionList[i]->getValueAsString());
    }
    qvgtest::formChild<QToolButton>(widget, "resetBtn")->click();
    for (const Option& option : engine->optionList) EXPECT_TRUE(option.isDefaultValue()) << option.name;
    EXPECT_TRUE(fileExists(enginesPath));
}

// Three texts go through the editor: one that does not parse, one that takes another engine's
// name, and one that renames the engine. The first two must bring a message box and leave the list
// as it was.
TEST_F(EngineOptionsTest, JsonEditorRefusesBadTextAndNamesOfOtherEngines)
{
    Config* engine = stockfish();
    const std::string name = engine->name;
    EngineOptionWidget widget;
    widget.updateWithEngine(engine);

    // A box that is expected stops its answer at once; otherwise the short
    // bound runs out before the next edit.
    auto editWith = [&widget](const QString& text, bool boxExpected) {
        // Both answerers are set up before the click, because a modal dialog would hold click()
        // until something closes it. The text is captured by value, so the callback does not
        // depend on the caller's string.
        qvgtest::whenShown<EditJsonDlg>([text](EditJsonDlg* dlg) {
            qvgtest::formChild<QPlainTextEdit>(*dlg, "plainTextEdit")->setPlainText(text);
            dlg->done(QDialog::Accepted);
        });
        auto box = qvgtest::answerBox(QMessageBox::Ok, boxExpected ? 5000 : 300);
        qvgtest::formChild<QToolButton>(widget, "jsonBtn")->click();
        if (boxExpected) qvgtest::waitFor([box] { return box->seen; }, 5000);
        else qvgtest::settle();
        return box;
    };

    auto box = editWith("{ not json", true);
    EXPECT_TRUE(box->seen);
    EXPECT_EQ(box->title, "Error:");
    EXPECT_EQ(box->text, "Cannot parse JSON string, ignored!");
    EXPECT_EQ(engine->name, name);

    // Onto another engine's name, in other letter case: nothing changes.
    Json::Value json = engine->saveToJson();
    // The lower-case name still finds the engine in configMng.get(), so names that differ only in
    // case count as the same one.
    std::string other = fairyMax()->name;
    quorvel::toLower(other);
    json["app"]["name"] = other;
    const size_t count = configMng.size();
    box = editWith(QString::fromStdString(json.toStyledString()), true);
    EXPECT_TRUE(box->seen);
    EXPECT_EQ(box->text, "Name is taken by another engine");
    EXPECT_EQ(engine->name, name);
    EXPECT_EQ(configMng.size(), count);
    // The JSON came from Stockfish. Had it been applied under the taken name, this lookup would
    // give another engine or one whose protocol is uci.
    EXPECT_EQ(configMng.get(other), fairyMax());
    EXPECT_NE(fairyMax()->protocol, quorvel::Protocol::uci);

    // A free name renames the engine; an option edit comes along.
    json = engine->saveToJson();
    json["app"]["name"] = "Renamed Fish";
    json["app"]["elo"] = 3210;
    box = editWith(QString::fromStdString(json.toStyledString()), false);
    EXPECT_FALSE(box->seen) << box->text.toStdString();
    // The same pointer under the new name, nothing under the old one and an unchanged count: the
    // engine is renamed in place, not copied or added again.
    EXPECT_EQ(configMng.get("renamed fish"), engine);
    EXPECT_EQ(configMng.get(name), nullptr);
    EXPECT_EQ(configMng.size(), count);
    EXPECT_NE(qvgtest::readText(enginesPath).find("Renamed Fish"), std::string::npos);
}

// The list is changed from a second thread while a widget shows one of its engines. The widget's
// rows must come back on this thread, and after the widget is destroyed a further change must do
// no harm.
TEST_F(EngineOptionsTest, InsertOnAnotherThreadRefreshesTheOwnerOnTheGuiThread)
{
    auto widget = std::make_unique<EngineOptionWidget>();
    // "STOCKFISH" replaces the first nine letters and substr(9) keeps the rest, so "Stockfish X"
    // becomes "STOCKFISH X". The signal must find the engine in spite of the letter case. The name
    // has to be at least nine characters long, or substr throws.
    emit widget->signalUpdateWithEngineName("STOCKFISH" + stockfish()->name.substr(9));
    EXPECT_EQ(widget->shownConfig(), stockfish());
    const size_t rows = widget->model->optionList.size();
    widget->model->optionList.clear();   // forget the rows; the refresh restores them
    std::thread other([] {
        auto* copy = new Config(*stockfish());
        configMng.insert(copy, true);
    });
    // Joined before this thread touches the list again. The refresh can arrive later, so the row
    // count is polled for up to three seconds.
    other.join();
    EXPECT_TRUE(qvgtest::waitFor([&] { return widget->model->optionList.size() == rows; }, 3000));

    // Once the owner is gone a change reaches nobody.
    widget.reset();
    std::thread later([] {
        auto* copy = new Config(*stockfish());
        configMng.insert(copy, true);
    });
    later.join();
    // Lets the event loop run for a while, so that a refresh still queued for the destroyed widget
    // would be delivered within this test.
    qvgtest::spin(50);
}

// A combination takes the same widget as a plain engine but swaps the option table for the
// combination editor. Showing a plain engine afterwards has to swap them back.
TEST_F(EngineOptionsTest, CombinationShowsTheCombinationEditor)
{
    auto* mix = new Config();
    mix->name = mix->fullName = "Pair";
    mix->protocol = quorvel::Protocol::mix;
    mix->detailsPending = false;
    mix->mixType = quorvel::MixType::random;
    quorvel::MixConfig a, b;
    // Members are given by name, not by pointer, so the names are copied from engines that are in
    // the list.
    a.name = stockfish()->name;
    b.name = fairyStockfish()->name;
    mix->engines = { a, b };
    ASSERT_TRUE(configMng.insert(mix, true));
    EngineOptionWidget widget;
    // isVisible() is true only when the parents are shown as well, so without this the checks for
    // visible parts would fail.
    widget.show();
    widget.updateWithEngine(configMng.get("Pair"));
    EXPECT_TRUE(qvgtest::formChild<MixEngineWidget>(widget, "mixEngineWidget")->isVisible());
    EXPECT_FALSE(qvgtest::formChild<QWidget>(widget, "optionWidget")->isVisible());
    EXPECT_EQ(qvgtest::formChild<MixEngineWidget>(widget, "mixEngineWidget")->getCombineType(), 3);
    EXPECT_EQ(qvgtest::formChild<MixEngineWidget>(widget, "mixEngineWidget")->getCombinedConfigList().size(), 2u);
    widget.updateWithEngine(stockfish());
    EXPECT_FALSE(qvgtest::formChild<MixEngineWidget>(widget, "mixEngineWidget")->isVisible());
    EXPECT_TRUE(qvgtest::formChild<QWidget>(widget, "optionWidget")->isVisible());
}


// Every option of every engine edited through the editors the table gives
// (spin at and past its limits, combo, check, text with blanks and non-ASCII
// letters): the engines file gives each value back unchanged.
TEST_F(EngineOptionsTest, EveryEditedValueComesBackFromTheFile)
{
    // Engine name, then option name, to the value as text. It is filled from memory after the
    // edits and later compared with what a second manager reads from the file.
    std::map<std::string, std::map<std::string, std::string>> expected;
    for (Config* engine : configMng.configList(quorvel::ChessVariant::unknown)) {
        EngineOptionWidget widget;
        widget.updateWithEngine(engine);
        QWidget parent;
        QStyleOptionViewItem style;
        // Flips after each spin option, so one engine's spins are pushed past the maximum and the
        // minimum in turn, starting with the maximum.
        bool pastTheTop = true;
        for (int row = 0; row < widget.model->rowCount(); ++row) {
            Option* option = widget.model->optionList[static_cast<size_t>(row)];
            const QModelIndex index = widget.model->index(row, 1);
            std::unique_ptr<QWidget> editor(widget.delegate->createEditor(&parent, style, index));
            widget.delegate->setEditorData(editor.get(), index);
            switch (option->type) {
            case OptionType::spin: {
                auto* spin = qobject_cast<QSpinBox*>(editor.get());
                ASSERT_NE(spin, nullptr) << option->name;
                // Typed past a limit, the editor keeps the limit.
                spin->selectAll();
                // The sum is made in 64 bits: a maximum of 2147483647 plus 7 would overflow an
                // int, but gives 2147483654 here. Whatever the editor makes of the keys, the
                // stored value must lie within the range.
                QTest::keyClicks(spin, QString::number(pastTheTop ? qint64(option->maxValue) + 7
                                                                  : qint64(option->minValue) - 7));
                pastTheTop = !pastTheTop;
                widget.delegate->setModelData(spin, widget.model, index);
                EXPECT_GE(option->spinValue, option->minValue) << option->name;
                EXPECT_LE(option->spinValue, option->maxValue) << option->name;
                break;
            }
            case OptionType::combo: {
                auto* combo = qobject_cast<QComboBox*>(editor.get());
                ASSERT_NE(combo, nullptr) << option->name;
                combo->setCurrentIndex(combo->count() - 1);
                widget.delegate->setModelData(combo, widget.model, index);
                break;
            }
            case OptionType::check:
                // A check option is changed through the model's check state and not through an
                // editor. Taking the opposite state makes sure that the value really changes.
                widget.model->setData(index, option->checkValue ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
                break;
            case OptionType::string: {
                auto* line = qobject_cast<QLineEdit*>(editor.get());
                ASSERT_NE(line, nullptr) << option->name;
                // Blanks, quotes and non-ASCII letters have to survive JSON escaping and UTF-8.
                // The row number makes the texts differ within an engine, so two swapped values
                // would show.
                line->setText(QString::fromUtf8("/tmp/a folder/ünïcödé \"quoted\" ") + QString::number(row));
                widget.delegate->setModelData(line, widget.model, index);
                break;
            }
            default:
                // Continues the row loop, not the switch: other types get no edit and skip the
                // validity check below.
                continue;
            }
            EXPECT_TRUE(option->isValid()) << engine->name << ": " << option->name;
        }
        // Taken from the engine's own list once its rows are done, so options that have no row or
        // were not edited are compared too.
        for (const Option& option : engine->optionList) expected[engine->name][option.name] = option.getValueAsString();
    }
    // Guards the loops: with an empty engine list the comparisons below would pass without
    // checking anything.
    ASSERT_EQ(expected.size(), 3u);

    // A separate manager knows nothing of the edits in memory, so its values can come from the
    // file alone. Whole maps are compared, so a lost or an extra option fails as well.
    quorvel::ConfigMng reread;
    ASSERT_TRUE(reread.loadFromJsonFile(enginesPath, false));
    for (const auto& [name, values] : expected) {
        const Config* again = reread.get(name);
        ASSERT_NE(again, nullptr) << name;
        std::map<std::string, std::string> read;
        for (const Option& option : again->optionList) read[option.name] = option.getValueAsString();
        EXPECT_EQ(read, values) << name;
    }
}
}  // namespace
