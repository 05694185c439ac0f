// The databases page: the column sets and the custom column list of the
// games table (its column editor is the one-row option panel), the default
// structure of new databases, and the saving database with Event and Site.
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

#include "common/formchild.h"
#include "app/dialogs/nullwindowservices.h"
#include "common/settingsfixture.h"
#include "prefs/database/dboptionwidget.h"
#include "prefs/database/setupdbwidget.h"
#include "uikit/events/customeventmng.h"
#include "uikit/paths/patheditwidget.h"

namespace {

// Drives the databases page through its child widgets, found by object name, and checks what comes
// out: values in the settings object, the ini file on disk and the bus events counted by
// columnEvents. The column set and the custom list are stored and announced as soon as they
// change. The viewer mode, the event and site texts and the structure of new databases reach the
// settings only when the page is destroyed. For the view button, a fake window takes the place of
// the window services and records the path it is asked to open.
class FakeWindow : public NullWindowServices {
public:
    QWidget* mainWidget() override { return nullptr; }
    quorvel::Game* mainGame() override { return nullptr; }
    void openDatabase(const QString& path) override { opened.push_back(path); }
    QStringList opened;
};

class SetupDbTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // A bus is made only when none exists, since the connection below needs an instance; a bus
        // that was there before stays out of ownBus and so survives TearDown.
        if (!CustomEventMng::instance) ownBus = std::make_unique<CustomEventMng>();
        QObject::connect(CustomEventMng::instance, &CustomEventMng::signalCustomEvent, &context,
                         [this](CustomEvent e) { events.push_back(e.type); });
    }
    void TearDown() override
    {
        // Must come before the reset, which may destroy the bus that instance points to.
        QObject::disconnect(CustomEventMng::instance, nullptr, &context, nullptr);
        ownBus.reset();
        SettingsFixture::TearDown();
    }

    // Delivers pending events before counting, then empties the list, so each call covers just the
    // time since the previous one. Events of other types are dropped uncounted.
    int columnEvents()
    {
        QCoreApplication::processEvents();
        int n = 0;
        for (int type : events) n += type == CustomEventType::dbShowingFieldsChanged;
        events.clear();
        return n;
    }

    // The text box belongs to the option panel nested in the tab, so it takes two lookups. Callers
    // fetch it anew each time instead of keeping the pointer.
    static QPlainTextEdit* text(SetupDbTabShowWidget& tab)
    {
        return qvgtest::formChild<QPlainTextEdit>(*qvgtest::formChild<SimpleDbOptionWidget>(tab, "simpleDbOptionWidget"), "customPlainTextEdit");
    }

    std::unique_ptr<CustomEventMng> ownBus;
    QObject context;
    std::vector<int> events;
};

TEST_F(SetupDbTest, TheColumnEditorIsTheTagRowAlone)
{
    SimpleDbOptionWidget w(nullptr);
    // The meta-object names the nearest class that has its own Q_OBJECT, so without that macro the
    // base class would be reported here.
    EXPECT_STREQ(w.metaObject()->className(), "SimpleDbOptionWidget");
    EXPECT_NE(qobject_cast<DbOptionWidget*>(&w), nullptr);
    // A child counts as visible only when its window is shown, so without this call the checks for
    // hidden fields would pass for the wrong reason.
    w.show();
    EXPECT_TRUE(qvgtest::formChild<QPlainTextEdit>(w, "customPlainTextEdit")->isVisible());
    EXPECT_TRUE(qvgtest::formChild<QPushButton>(w, "defaultFieldBtn")->isVisible() && qvgtest::formChild<QPushButton>(w, "selectTagBtn")->isVisible());
    for (QWidget* hidden : std::initializer_list<QWidget*>{qvgtest::formChild<QSpinBox>(w, "cpuSpinBox"), qvgtest::formChild<QSpinBox>(w, "gameLimitSpinBox"),
                                                           qvgtest::formChild<QComboBox>(w, "moveModeComboBox"), qvgtest::formChild<QComboBox>(w, "commentComboBox")})
        EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(qvgtest::formChild<QLabel>(w, "pgnLabel")->text(), "PGN tags/\nfields:");
}

TEST_F(SetupDbTest, OpeningShowsTheChosenSetAndSavesNothing)
{
    struct Case {
        int mode;
        QString shown;
        bool editable;
    };
    // Only the custom set leaves the text box and its default button enabled. The set of all
    // columns shows an empty text, not a list of names.
    const std::vector<Case> cases = {
        {dbShowingStandard, Settings::db_showing_standardList.join(", "), false},
        {dbShowingBasic, "Event, White, Black, Result, Date, PlyCount", false},
        {dbShowingCustom, Settings::db_showing_standardList2.join(", "), true},
        {dbShowingAll, QString(), false},
    };
    for (const Case& c : cases) {
        // Set before the page is built, because the page takes its starting state from the
        // settings.
        settings->db_showingMode = c.mode;
        ini()->sync();   // what an earlier page wrote is on disk now
        // With the file gone, its mere existence at the end of the round would show that opening
        // the page wrote something.
        QFile::remove(iniPath);
        SetupDbWidget page(nullptr);
        EXPECT_EQ(qvgtest::formChild<QTabWidget>(page, "tabWidget")->count(), 3);
        SetupDbTabShowWidget& tab = *qvgtest::formChild<SetupDbTabShowWidget>(page, "showTab");
        EXPECT_EQ(qvgtest::formChild<QComboBox>(tab, "modeComboBox")->currentIndex(), c.mode);
        EXPECT_EQ(text(tab)->toPlainText(), c.shown) << c.mode;
        EXPECT_EQ(text(tab)->isEnabled(), c.editable) << c.mode;
        EXPECT_EQ(qvgtest::formChild<QPushButton>(*qvgtest::formChild<SimpleDbOptionWidget>(tab, "simpleDbOptionWidget"), "defaultFieldBtn")->isEnabled(), c.editable);
        EXPECT_EQ(columnEvents(), 0) << c.mode;
        EXPECT_FALSE(QFileInfo::exists(iniPath)) << c.mode;
    }
}

TEST_F(SetupDbTest, CustomColumnsAreStoredAndAnnounced)
{
    SetupDbWidget page(nullptr);
    SetupDbTabShowWidget& tab = *qvgtest::formChild<SetupDbTabShowWidget>(page, "showTab");

    // In a fixed set the text is not the user's: typing stores nothing.
    text(tab)->setEnabled(true);
    text(tab)->setPlainText("White");
    EXPECT_EQ(columnEvents(), 0);
    EXPECT_EQ(settings->db_showingCustom, Settings::db_showing_standardList2);

    qvgtest::formChild<QComboBox>(tab, "modeComboBox")->setCurrentIndex(dbShowingCustom);
    EXPECT_EQ(settings->db_showingMode, dbShowingCustom);
    // Seventeen names and not one: the "White" typed above was discarded, and switching to the
    // custom set filled the box from the stored list.
    EXPECT_EQ(text(tab)->toPlainText().split(", ").size(), 17);
    EXPECT_TRUE(text(tab)->isEnabled());
    // Switching also refills the text box, and that change of text must not announce the columns a
    // second time.
    EXPECT_EQ(columnEvents(), 1);
    EXPECT_TRUE(QFileInfo::exists(iniPath));

    struct Typed {
        QString text;
        QStringList stored;
    };
    // The text is split at commas, each part is trimmed and empty parts are kept. An empty text
    // therefore stores a list holding one empty name, not an empty list.
    const std::vector<Typed> typed = {
        {"White, Black,", {"White", "Black", ""}},          // a trailing comma: a last, empty name
        {"White Elo ,  Result", {"White Elo", "Result"}},   // blanks do not separate
        {"", {""}},
    };
    for (const Typed& t : typed) {
        text(tab)->setPlainText(t.text);
        EXPECT_EQ(settings->db_showingCustom, t.stored) << t.text.toStdString();
        EXPECT_EQ(columnEvents(), 1);
    }

    // The button fills in twelve columns, fewer than the seventeen the custom list started with,
    // and stores them as if they had been typed.
    qvgtest::formChild<QPushButton>(*qvgtest::formChild<SimpleDbOptionWidget>(tab, "simpleDbOptionWidget"), "defaultFieldBtn")->click();
    EXPECT_EQ(settings->db_showingCustom,
              QStringList({"Event", "Site", "Date", "Round", "White", "WhiteElo", "Black", "BlackElo", "Result",
                           "TimeControl", "ECO", "PlyCount"}));
    EXPECT_EQ(columnEvents(), 1);

    // This empties the text box. If that were handled like typing, the custom list would be
    // overwritten with one empty name; the size check at the end guards against it.
    qvgtest::formChild<QComboBox>(tab, "modeComboBox")->setCurrentIndex(dbShowingAll);
    EXPECT_TRUE(text(tab)->toPlainText().isEmpty());
    EXPECT_FALSE(text(tab)->isEnabled());
    EXPECT_EQ(columnEvents(), 1);
    EXPECT_EQ(settings->db_showingCustom.size(), 12);   // the custom list stays
}

TEST_F(SetupDbTest, ClosingStoresTheViewerModeTheSavingDatabaseAndTheStructure)
{
    // Emptied first, so that the limit found at the end can only have come from this page.
    settings->db_optionPgn = QString();
    {
        SetupDbWidget page(nullptr);
        EXPECT_TRUE(qvgtest::formChild<QRadioButton>(*qvgtest::formChild<SetupDbTabShowWidget>(page, "showTab"), "showDialogRB")->isChecked());
        qvgtest::formChild<QRadioButton>(*qvgtest::formChild<SetupDbTabShowWidget>(page, "showTab"), "showPanelRB")->setChecked(true);
        SetupDbTabSaveWidget& save = *qvgtest::formChild<SetupDbTabSaveWidget>(page, "saveTab");
        EXPECT_EQ(qvgtest::formChild<QLineEdit>(save, "eventLineEdit")->text(), "QuorvelEvent");
        EXPECT_EQ(qvgtest::formChild<QLineEdit>(save, "siteLineEdit")->text(), "QuorvelSite");
        qvgtest::formChild<PathEditWidget>(save, "dbPathEditWidget")->setPath("/data/games.kelbo.db3");
        qvgtest::formChild<QLineEdit>(save, "eventLineEdit")->setText("Club");
        qvgtest::formChild<QLineEdit>(save, "siteLineEdit")->setText("Home");
        qvgtest::formChild<QSpinBox>(*qvgtest::formChild<DbOptionWidget>(*qvgtest::formChild<SetupDbTabCreateWidget>(page, "createTab"), "dbOptionWidget"), "eloLimitSpinBox")->setValue(2200);
        // Nothing is stored while the page is open.
        EXPECT_TRUE(settings->db_dlgmode);
        EXPECT_EQ(settings->db_event, "QuorvelEvent");
    }
    // The page was destroyed at the brace above, with no close signal or save call before it, so
    // destruction alone has to store all of these.
    EXPECT_FALSE(settings->db_dlgmode);
    EXPECT_EQ(settings->db_pathSaving, "/data/games.kelbo.db3");
    EXPECT_EQ(settings->db_event, "Club");
    EXPECT_EQ(settings->db_site, "Home");
    EXPECT_TRUE(settings->db_optionPgn.contains("elo:2200")) << settings->db_optionPgn.toStdString();
}

TEST_F(SetupDbTest, ViewingTheSavingDatabaseClosesThePreferencesAndOpensIt)
{
    FakeWindow window;
    WindowServices::instance = &window;
    const QString path = QString::fromStdString(dir.file("games.kelbo.db3"));
    {
        // An empty file is enough, since the fake window records the path and never reads it. The
        // block closes the file before the page uses it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    SetupDbWidget page(nullptr);
    // The page stands alone here, without a dialog to react to the signal, so a request to close
    // is seen as one emission while the page stays alive.
    QSignalSpy close(&page, &SetupDbWidget::signalRequestClose);
    qvgtest::formChild<PathEditWidget>(*qvgtest::formChild<SetupDbTabSaveWidget>(page, "saveTab"), "dbPathEditWidget")->setPath(path);
    qvgtest::formChild<QToolButton>(*qvgtest::formChild<PathEditWidget>(*qvgtest::formChild<SetupDbTabSaveWidget>(page, "saveTab"), "dbPathEditWidget"), "viewBtn")->click();
    WindowServices::instance = nullptr;
    EXPECT_EQ(close.count(), 1);
    EXPECT_EQ(window.opened, QStringList({path}));
    // The page still exists at this point, so the path does not wait for its destruction as the
    // other values of the save tab do.
    EXPECT_EQ(settings->db_pathSaving, path);
}

}  // namespace
