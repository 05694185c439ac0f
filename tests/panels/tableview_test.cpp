// The table export view (HTML, CSV, file writing), the info bar and the
// tool bar.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QToolButton>

#include <memory>
#include <thread>

#include "common/formchild.h"
#include "common/modalanswer.h"
#include "common/settingsfixture.h"
#include "panels/tableview/customtoolbar.h"
#include "panels/tableview/exporttableview.h"
#include "panels/tableview/infobar.h"
#include "panels/tableview/timetoolbar.h"
#include "uikit/events/customeventmng.h"

namespace {

// Gives each test an export view and an item model on top of the settings fixture. Tests that need
// a table call fill() first; the others work on the settings alone.
class TableViewTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        view = std::make_unique<ExportTableView>();
    }
    void TearDown() override
    {
        // The view goes before the settings fixture is torn down, in the reverse of the order in
        // SetUp.
        view.reset();
        SettingsFixture::TearDown();
    }
    // Rows of texts; the first row is the header.
    void fill(const QList<QStringList>& rows)
    {
        // Clearing drops the old rows and header labels, so fill() can be called again with
        // another shape. The header row sets the column count, which means that rows must not be
        // empty.
        model.clear();
        model.setColumnCount(rows.first().size());
        model.setHorizontalHeaderLabels(rows.first());
        for (int r = 1; r < rows.size(); r++) {
            QList<QStandardItem*> items;
            for (const QString& text : rows[r]) items << new QStandardItem(text);
            // The model takes ownership of the items, so nothing is left to delete here.
            model.appendRow(items);
        }
        view->setModel(&model);
    }

    QString tempFile(const char* name) const { return QString::fromStdString(dir.file(name)); }

    QStandardItemModel model;
    std::unique_ptr<ExportTableView> view;
};

// Reads a CSV file back with Python's csv module, one row per output line
// as JSON.
QList<QStringList> readWithPython(const QString& path)
{
    QProcess python;
    // The path goes in as an argument and not into the script's text, so it needs no quoting.
    // newline='' stops Python from translating line ends, which would change the field with a CRLF
    // inside. json.dumps writes plain ASCII by default, so the console's encoding doesn't matter.
    python.start("python3", {"-c",
                             "import csv, json, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                             "    print(json.dumps(list(csv.reader(f))))\n",
                             path});
    // A Python that is missing, too slow or fails gives an empty list, which the caller sees as a
    // wrong number of rows.
    if (!python.waitForFinished(120000) || python.exitCode() != 0) return {};
    QList<QStringList> rows;
    const QString out = QString::fromUtf8(python.readAllStandardOutput());
    // json of a list of lists of strings: parse with Qt.
    const QJsonDocument doc = QJsonDocument::fromJson(out.toUtf8());
    for (const QJsonValue& row : doc.array()) {
        QStringList fields;
        for (const QJsonValue& f : row.toArray()) fields << f.toString();
        rows << fields;
    }
    return rows;
}

TEST_F(TableViewTest, CsvReadsBackEqualInAnIndependentReader)
{
    // The rows cover what can break a CSV reader: separators and quotes in the header, a field
    // that is quoted as a whole, line ends inside a field, an empty first field, a comma at the
    // end, letters outside ASCII, and fields that are nothing but a separator or a quote.
    const QList<QStringList> rows = {
        {"Move", "Score, cp", "Say \"hi\""},
        {"e4", "1,234", "plain"},
        {"d4", "\"quoted\"", "two\nlines"},
        {"", "trailing,", "crlf\r\ninside"},
        {"Ü ñ", ",", "\""},
    };
    fill(rows);
    const QString path = tempFile("table.csv");
    ASSERT_TRUE(view->writeTextFile(path, view->table2CSV(), true));
    const QList<QStringList> back = readWithPython(path);
    // This check has to be fatal, because the loop below indexes back by the rows of the original.
    ASSERT_EQ(back.size(), rows.size()) << "python3 missing or the rows split";
    for (int r = 0; r < rows.size(); r++) EXPECT_EQ(back[r], rows[r]) << "row " << r;
}

TEST_F(TableViewTest, CsvFieldQuotesOnlyWhatNeedsIt)
{
    // A field is wrapped in quotes when it holds a comma, a quote, a line feed or a carriage
    // return, and inner quotes are doubled: the 7 characters of say "x" become 11. Spaces at the
    // ends don't call for quotes, and an empty field stays empty.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"abc", "abc"},          {"", ""},
        {"a,b", "\"a,b\""},      {"say \"x\"", "\"say \"\"x\"\"\""},
        {"a\nb", "\"a\nb\""},    {"a\rb", "\"a\rb\""},
        {" spaced ", " spaced "},
    };
    for (const auto& c : cases) EXPECT_EQ(ExportTableView::csvField(c.in), QString(c.out)) << c.in;
}

TEST_F(TableViewTest, HtmlEscapesCellsSkipsHiddenColumnsAndClosesOneTable)
{
    // Column 2, the one with "a&b", is hidden next, so its escaped text must be absent from the
    // HTML.
    fill({{"A", "<b>B</b>", "C"}, {"1,5", "<i>x</i>", "a&b"}, {"2", "y", "z"}});
    view->setColumnHidden(2, true);
    const QString html = view->table2Html();
    EXPECT_EQ(html.count("</table>"), 1);
    EXPECT_EQ(html.count("<table>"), 1);
    EXPECT_TRUE(html.contains("<th>&lt;b&gt;B&lt;/b&gt;</th>")) << html.toStdString();
    EXPECT_TRUE(html.contains("<td>&lt;i&gt;x&lt;/i&gt;</td>"));
    EXPECT_TRUE(html.contains("<td>1,5</td>"));
    EXPECT_FALSE(html.contains("a&amp;b"));   // hidden column left out
    EXPECT_FALSE(html.contains("<th>C</th>"));
    // Each row starts with its number in a header cell, counted from 1.
    EXPECT_TRUE(html.contains("<tr>\n<th>1</th>"));
    EXPECT_TRUE(html.contains("<tr>\n<th>2</th>"));
    EXPECT_TRUE(html.contains("text-align:right;"));
    // The CSV keeps every column.
    const QString csv = view->table2CSV();
    // CSV text isn't HTML, so the tags in the header stay as they are.
    EXPECT_TRUE(csv.startsWith("A,<b>B</b>,C\r\n")) << csv.toStdString();
    EXPECT_TRUE(csv.contains("a&b"));
    // One line end for the header and one for each of the two rows: the last row is closed as
    // well.
    EXPECT_EQ(csv.count("\r\n"), 3);
}

TEST_F(TableViewTest, NoModelGivesEmptyTexts)
{
    ExportTableView empty;
    EXPECT_TRUE(empty.table2Html().isEmpty());
    EXPECT_TRUE(empty.table2CSV().isEmpty());
    EXPECT_TRUE(empty.table2HtmlBody().isEmpty());
}

TEST_F(TableViewTest, FailedWriteIsReportedAndKeepsTheOldFile)
{
    fill({{"A"}, {"1"}});
    // A folder that cannot be written (root ignores permissions, so use a
    // path below a plain file instead).
    const QString blocker = tempFile("plainfile");
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The answer has to be prepared before the write, because the error box comes up inside
    // writeTextFile.
    auto record = qvgtest::answerMessageBox(QMessageBox::Ok);
    EXPECT_FALSE(view->writeTextFile(blocker + "/table.csv", view->table2CSV()));
    EXPECT_TRUE(record->seen);
    EXPECT_EQ(record->title, "Error");
    EXPECT_EQ(record->text, "Failed to save file");

    // A good write replaces the whole file.
    const QString path = tempFile("t.html");
    ASSERT_TRUE(view->writeTextFile(path, "old text that is longer", true));
    ASSERT_TRUE(view->writeTextFile(path, view->table2Html(), true));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), view->table2Html());
}

TEST_F(TableViewTest, SaveThroughTheDialogStoresThePathAndCancelKeepsIt)
{
    fill({{"A", "B"}, {"x,y", "z"}});
    // The path stored beforehand is a marker: if a cancelled dialog wrote the setting, the marker
    // would be gone.
    ini()->setValue("path/exporttable", "/nowhere/before.csv");
    // Cancel.
    qvgtest::whenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
    // The call returns only after the dialog is closed, so the handler that rejects it is set up
    // first.
    view->save2File(false);
    EXPECT_EQ(ini()->value("path/exporttable").toString(), "/nowhere/before.csv");

    // A chosen file is stored and written.
    const QString path = tempFile("chosen.csv");
    // The dialog opens with the stored path as its choice, so accepting it without typing picks
    // this file.
    ini()->setValue("path/exporttable", path);
    // accept() is protected in QFileDialog, so it is called by name through the meta-object
    // system.
    qvgtest::whenShown<QFileDialog>([](QFileDialog* d) { QMetaObject::invokeMethod(d, "accept"); });
    view->save2File(false);
    EXPECT_EQ(ini()->value("path/exporttable").toString().toStdString(), path.toStdString());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // With false as its argument save2File writes CSV: the field with the comma is quoted, the
    // others are bare.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "A,B\r\n\"x,y\",z\r\n");
}

TEST_F(TableViewTest, MenuEntries)
{
    QMenu menu;
    view->addMenuItems(&menu);
    QStringList texts;
    for (QAction* a : menu.actions()) texts << a->text();
    EXPECT_EQ(texts, QStringList({"Save table to Image file", "Save table to HTML file", "Save table to CSV file"}));
    ExportTableView other;
    // One sibling view is enough to make the menu grow from three actions to five, with the export
    // of all tables at the end.
    view->exportSiblings << &other;
    QMenu menu2;
    view->addMenuItems(&menu2);
    EXPECT_EQ(menu2.actions().size(), 5);
    EXPECT_EQ(menu2.actions().last()->text(), "Save all tables to HTML file");
}

TEST_F(TableViewTest, InfoBar)
{
    QWidget top;
    InfoBar bar(&top);
    top.show();
    // The parent window is shown and only the bar is hidden, so isVisible() below reflects the
    // state of the bar itself.
    bar.hide();
    // An empty message hides the label and leaves the bar hidden.
    bar.showMsg("");
    EXPECT_FALSE(bar.isVisible());
    // isVisibleTo() tells whether the label would show if the bar did. isVisible() would be false
    // for any child of a hidden bar and prove nothing.
    EXPECT_FALSE(qvgtest::formChild<QLabel>(bar, "label")->isVisibleTo(&bar));
    bar.showMsg("Working", MsgType::info);
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(qvgtest::formChild<QLabel>(bar, "label")->text(), "Working");
    EXPECT_TRUE(qvgtest::formChild<QLabel>(bar, "label")->styleSheet().contains("blue"));
    // On a visible bar an empty message hides the label only; the bar stays, as it may still carry
    // the progress or the stop button.
    bar.showMsg("");
    EXPECT_TRUE(bar.isVisible());
    EXPECT_FALSE(qvgtest::formChild<QLabel>(bar, "label")->isVisibleTo(&bar));

    bar.showProgress(true, 40);
    EXPECT_EQ(qvgtest::formChild<QProgressBar>(bar, "progressBar")->value(), 40);
    EXPECT_TRUE(qvgtest::formChild<QProgressBar>(bar, "progressBar")->isVisibleTo(&bar));
    // The signal is emitted in the bar's own thread, so the progress bar is already hidden on the
    // next line.
    emit bar.signalShowProgressBar(false);
    EXPECT_FALSE(qvgtest::formChild<QProgressBar>(bar, "progressBar")->isVisibleTo(&bar));

    QSignalSpy stops(&bar, &InfoBar::signalStopBtnClicked);
    bar.showStopBtn(true);
    qvgtest::formChild<QToolButton>(bar, "stopBtn")->click();
    EXPECT_EQ(stops.count(), 1);
    // The first click disables the button, and click() does nothing on a disabled one, so a second
    // click can't send a second stop.
    EXPECT_FALSE(qvgtest::formChild<QToolButton>(bar, "stopBtn")->isEnabled());
    qvgtest::formChild<QToolButton>(bar, "stopBtn")->click();
    EXPECT_EQ(stops.count(), 1);
    // Hiding the button also enables it again, ready for the next time it is shown.
    bar.showStopBtn(false);
    EXPECT_TRUE(qvgtest::formChild<QToolButton>(bar, "stopBtn")->isEnabled());
    EXPECT_FALSE(qvgtest::formChild<QToolButton>(bar, "stopBtn")->isVisibleTo(&bar));

    // The hide signal works from another thread too (queued).
    std::thread([&bar] { emit bar.signalHideAll(); }).join();
    // When join() returns the bar may still be visible: the queued call waits in this thread's
    // event queue until waitFor() runs the event loop.
    EXPECT_TRUE(qvgtest::waitFor([&] { return !bar.isVisible(); }));
    EXPECT_FALSE(qvgtest::formChild<QToolButton>(bar, "stopBtn")->icon().isNull());
}

TEST_F(TableViewTest, ToolBarFollowsTheSettings)
{
    // Sizes 0, 1 and 2 give icons of 16, 32 and 64 pixels; a value outside that range, such as 3
    // or -1, falls back to 32.
    const struct {
        int size;
        int edge;
    } sizes[] = {{0, 16}, {1, 32}, {2, 64}, {3, 32}, {-1, 32}};
    for (const auto& c : sizes) {
        settings->toolbar_size = c.size;
        settings->toolbar_text = c.size == 0;
        // The bar reads the settings while it is constructed, so each case needs a new one after
        // they are changed.
        CustomToolBar bar(nullptr, false);
        EXPECT_EQ(bar.iconSize(), QSize(c.edge, c.edge)) << c.size;
        EXPECT_EQ(bar.toolButtonStyle(), c.size == 0 ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    }
    settings->toolbar_size = 0;
    CustomToolBar bar(nullptr, false);
    QToolButton* button = bar.createToolBtn(QIcon());
    EXPECT_TRUE(bar.itemActions.contains(button));
    settings->toolbar_size = 2;
    settings->toolbar_text = false;
    bar.onCustomEvent({CustomEventType::toolbarStyleChanged, 0, {}});
    EXPECT_EQ(bar.iconSize(), QSize(64, 64));
    EXPECT_EQ(bar.toolButtonStyle(), Qt::ToolButtonIconOnly);
    settings->toolbar_size = 0;
    // The settings now say size 0, but this event is not about the style, so the icons must keep
    // their 64 pixels.
    bar.onCustomEvent({CustomEventType::panelBackgroundChanged, 0, {}});
    EXPECT_EQ(bar.iconSize(), QSize(64, 64));
}

TEST_F(TableViewTest, TimeToolBarIsAToolBarOfTheSettingsWithAnEmptyTimeControl)
{
    // A bus is made only if none exists yet. It is declared before the bar, so it is destroyed
    // after it.
    std::unique_ptr<CustomEventMng> bus;
    if (!CustomEventMng::instance) bus = std::make_unique<CustomEventMng>();
    settings->toolbar_size = 0;
    settings->toolbar_text = true;
    TimeToolBar bar(nullptr);
    EXPECT_TRUE(bar.addItemsLater);
    EXPECT_EQ(bar.mode, 0);
    EXPECT_TRUE(bar.timeController.equal(quorvel::TimeController()));
    EXPECT_EQ(bar.iconSize(), QSize(16, 16));
    // The style event reaches it over the bus, as every tool bar.
    settings->toolbar_size = 2;
    settings->toolbar_text = false;
    CustomEventMng::doEmitCustomEvent(CustomEventType::toolbarStyleChanged, 0);
    // The event goes through the bus and not straight to the bar, so the new size is waited for.
    EXPECT_TRUE(qvgtest::waitFor([&bar] { return bar.iconSize() == QSize(64, 64); }));
    EXPECT_EQ(bar.toolButtonStyle(), Qt::ToolButtonIconOnly);
    // Its buttons are still to come: adding them later adds nothing.
    qvgtest::spin(150);
    EXPECT_TRUE(bar.actions().isEmpty());
}

// Paints each background type without trouble; type 2 fills white.
TEST_F(TableViewTest, ToolBarBackground)
{
    // The background comes from toolbar_type as it stands when the bar is made. grab() renders the
    // bar without showing it, and pixel (50, 20) is the middle of the 100 by 40 area, away from
    // the edges.
    const struct {
        int type;
        QColor colour;
    } cases[] = {{2, Qt::white}, {3, Qt::black}, {4, Qt::lightGray}};
    for (const auto& c : cases) {
        settings->toolbar_type = c.type;
        CustomToolBar bar(nullptr, false);
        bar.resize(100, 40);
        const QImage image = bar.grab().toImage();
        EXPECT_EQ(QColor(image.pixel(50, 20)), c.colour) << c.type;
    }
}

// The deferred hook runs once, 100 ms after construction.
class LaterBar : public CustomToolBar {
public:
    // The second argument switches the deferred call on. It has to be deferred: a virtual call
    // made in the base class constructor would not reach the addItems() of this class.
    LaterBar() : CustomToolBar(nullptr, true) {}
    int calls = 0;
    void addItems() override { calls++; }
};

TEST_F(TableViewTest, ToolBarAddsItemsLater)
{
    LaterBar bar;
    EXPECT_EQ(bar.calls, 0);
    EXPECT_TRUE(qvgtest::waitFor([&] { return bar.calls == 1; }));
    // Spins for longer than the delay once more, so a timer that repeats would raise the count to
    // 2.
    qvgtest::spin(150);
    EXPECT_EQ(bar.calls, 1);
}

}  // namespace
