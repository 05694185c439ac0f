// A language switch to French while the dialogs are open: every text of the
// tournament editors, dialogs and panels, the engine pages and dialogs, the
// game setup and the path and logo fields is set again, so none keeps its
// English. The program's French file translates few of these texts yet; what
// it lacks a stand-in translator of the test answers, marked, so a text the
// switch missed shows.
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTranslator>

#include <functional>
#include <memory>

#include "app/dialogs/editjsondlg.h"
#include "app/dialogs/textdlg.h"
#include "app/windowdialogs/crashdlg.h"
#include "app/windowdialogs/engineselectorwidget.h"
#include "app/windowdialogs/livegamemng.h"
#include "app/windowdialogs/openurlgamedlg.h"
#include "common/testdata.h"
#include "panels/enginelog/enginelogwidget.h"
#include "prefs/database/dbtagselectordlg.h"
#include "prefs/database/setupdbwidget.h"
#include "setup/engines/enginemanagementwidget.h"
#include "setup/engines/updateallenginedlg.h"
#include "setup/game/gamesetupdialog.h"
#include "setup/game/setuplogodlg.h"
#include "setup/mix/mixenginedlg.h"
#include "setup/xiangqi/xqstandard.h"
#include "game/tourmng/tourfilemng.h"
#include "tourui/create/tourdemodlg.h"
#include "tourui/dialogs/adjudicationdlg.h"
#include "tourui/dialogs/manuallyadjudicatedlg.h"
#include "tourui/dialogs/tourlogdlg.h"
#include "tourui/dialogs/tourbookdlg.h"
#include "tourui/editor/tourbkmngdlg.h"
#include "tourui/editor/toureditdlg.h"
#include "tourui/editor/tourneymngdlg.h"
#include "tourui/log/logviewerwidget.h"
#include "tourui/results/tourresultwidget.h"
#include "uikit/country/countrymng.h"
#include "uikit/paths/patheditwidget.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

// The test reads the texts a user sees in each dialog before and after a switch of language and
// compares the two readings key by key. shownTexts does the reading, and untranslatable sorts out
// values that are the same in both languages. The fixture installs two translators, so a text that
// is looked up again comes back in French or with the mark. The dialogs have to be built and read
// before switchToFrench, because the comparison starts from their English state. TearDown undoes
// the switch and gives the shared tournament manager its folder back.
const char* const frenchMark = "[fr] ";

// Answers every text the French file has not, marked.
class StandInFrench : public QTranslator {
public:
    // No catalogue is loaded into this object, so the base class would call it empty, and
    // installTranslator sends no LanguageChange event for an empty translator.
    bool isEmpty() const override { return false; }
    // Context, disambiguation and plural number are ignored: "Close" gives "[fr] Close" wherever
    // it is asked for. The result is not null, so the search through the translators ends here.
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return QString::fromUtf8(frenchMark) + QString::fromUtf8(source);
    }
};

// Every text a user reads in a widget tree, keyed by where it stands.
QMap<QString, QString> shownTexts(QWidget* top)
{
    QMap<QString, QString> texts;
    // Builds keys such as "QLabel infoLabel text". Empty texts are left out, and an equal key
    // replaces the earlier value, so of several unnamed labels the map holds the last one that has
    // a text.
    auto note = [&texts](QWidget* w, const char* what, const QString& text) {
        if (text.isEmpty()) return;
        texts.insert(QStringLiteral("%1 %2 %3").arg(w->metaObject()->className(), w->objectName(), what), text);
    };
    note(top, "title", top->windowTitle());
    // findChildren goes down the whole tree but leaves out its root, which is therefore put in
    // front to have its own tooltip and text read.
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* w : widgets) {
        note(w, "tooltip", w->toolTip());
        if (auto* label = qobject_cast<QLabel*>(w)) note(label, "text", label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w)) note(button, "text", button->text());
        if (auto* line = qobject_cast<QLineEdit*>(w)) note(line, "placeholder", line->placeholderText());
        // An editable box is skipped here. Items are keyed by position, the third as "item 2", so
        // the same row is compared after the switch even though its text has changed.
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable()) {
            for (int i = 0; i < combo->count(); ++i) {
                note(combo, qPrintable(QStringLiteral("item %1").arg(i)), combo->itemText(i));
            }
        }
    }
    return texts;
}

// A text that is no words of the program's own: a mark, a count, a range,
// a country's name from the program's table.
bool untranslatable(const QString& text)
{
    // The anchors make the whole text match: "...", "1 - 20", "3/4" and "(4 men, 35 eg)" pass,
    // while "3/4 games" does not and has to change with the language.
    static const QRegularExpression figures(QStringLiteral(R"(^(\.\.\.|\d+ - \d+|\d+/\d+|\(\d+ men, \d+ eg\))$)"));
    bool number = false;
    text.toDouble(&number);
    return number || figures.match(text).hasMatch() || !countryMng.getCode(text).isEmpty();
}

// Holds a factory and not a widget, so no dialog exists until the test's loop calls make; name
// labels the failures.
struct DialogCase {
    const char* name;
    std::function<QWidget*()> make;
};

class RetranslateTest : public WindowFixture {
protected:
    void TearDown() override
    {
        // french is still null when a test ended before the switch. The translators are taken out
        // while both objects are alive, and the events this posts are handled before the base
        // fixture is torn down.
        if (french) QCoreApplication::removeTranslator(french.get());
        QCoreApplication::removeTranslator(&standIn);
        QCoreApplication::processEvents();
        quorvel::tourFileMng.folder = tourFolder;
        WindowFixture::TearDown();
    }

    void switchToFrench()
    {
        // Installed first on purpose: Qt searches the translator installed last before the others.
        QCoreApplication::installTranslator(&standIn);
        french = std::make_unique<QTranslator>();
        const QString file = QString::fromStdString(qvgtest::builtFile(QVG_LANGUAGES_DIR)) + "/qvg_fr.qm";
        ASSERT_TRUE(french->load(file)) << file.toStdString();
        // Searched first; the stand-in answers what it lacks.
        QCoreApplication::installTranslator(french.get());
        // Qt posts the language change to the top-level widgets, so the dialogs set their texts
        // again only once these events are handled.
        QCoreApplication::processEvents();
    }

    StandInFrench standIn;
    std::unique_ptr<QTranslator> french;
    LiveGameMng liveGames;
    // Read while the fixture is constructed, before the test points the manager at its temporary
    // folder.
    std::string tourFolder = quorvel::tourFileMng.folder;
};

TEST_F(RetranslateTest, SwitchingToFrenchSetsEveryTextOfTheOpenDialogsAgain)
{
    // Has to be called up here: the vector declared further down has the same name and hides the
    // method.
    open();
    // The country boxes list the table the program fills at its start.
    if (countryMng.countryNames.isEmpty()) countryMng.init();
    quorvel::tourFileMng.folder = dir.path();
    const std::vector<DialogCase> dialogs = {
        {"Edit tournament", [] { return new TourEditDlg(nullptr); }},
        {"Tournament backups", [] { return new TourBkMngDlg(nullptr); }},
        {"Recent tournaments", [] { return new TourneyMngDlg(nullptr); }},
        {"Engines page", [] { return new EngineManagementWidget(nullptr); }},
        {"Update all engines", [] { return new UpdateAllEngineDlg(nullptr); }},
        {"Engine combination", [] { return new MixEngineDlg(nullptr, nullptr); }},
        {"Game setup", [] { return new GameSetupDialog(false, QString(), nullptr); }},
        {"Logos", [] { return new SetupLogoDlg(nullptr); }},
        {"Path field", [] { return new PathEditWidget(nullptr); }},
        {"Xiangqi notation", [] { return new XqStandard(nullptr); }},
        {"Crash", [] { return new CrashDlg(nullptr); }},
        {"Text", [] { return new TextDlg("1. e4 e5", nullptr); }},
        {"JSON editor", [] { return new EditJsonDlg("{}", EditJsonDlg::jsonString, nullptr); }},
        {"PGN tags", [] { return new DbTagSelectorDlg(QString(), nullptr); }},
        {"Engine selector", [] { return new EngineSelectorWidget(nullptr); }},
        {"URL games", [this] { return new OpenUrlGameDlg(&liveGames, nullptr); }},
        {"Engine log", [] { return new EngineLogWidget(nullptr); }},
        {"Databases page", [] { return new SetupDbWidget(nullptr); }},
        {"Demo tournament", [] { return new TourDemoDlg(nullptr); }},
        {"Adjudication", [] { return new AdjudicationDlg(nullptr); }},
        {"Manual adjudication", [] { return new ManuallyAdjudicateDlg(0, nullptr); }},
        {"Tournament books", [] { return new TourBookDlg(nullptr); }},
        {"Tournament database", [] { return new SetDbPathDlg(nullptr); }},
        {"Tournament engine log", [] { return new LogViewerWidget(nullptr); }},
        {"Tournament result", [] { return new TourResultWidget(nullptr, nullptr, nullptr, true); }},
    };
    // Owns the dialogs, which have no parent. As a local it is destroyed before the fixture's
    // liveGames, which one of the dialogs points to.
    std::vector<std::unique_ptr<QWidget>> open;
    std::vector<QMap<QString, QString>> before;
    for (const DialogCase& c : dialogs) {
        open.emplace_back(c.make());
        // Shown before it is read, so texts set on showing are part of the English state.
        open.back()->show();
        before.push_back(shownTexts(open.back().get()));
    }
    switchToFrench();
    for (size_t i = 0; i < dialogs.size(); ++i) {
        SCOPED_TRACE(dialogs[i].name);
        const QMap<QString, QString> after = shownTexts(open[i].get());
        QStringList missed;
        int changed = 0;
        for (auto it = before[i].constBegin(); it != before[i].constEnd(); ++it) {
            if (untranslatable(it.value())) continue;
            // An unchanged value is a miss. A key that is gone gives an empty string, which
            // differs from the noted text and counts as changed.
            if (after.value(it.key()) == it.value()) {
                missed << it.key() + ": \"" + it.value() + "\"";
            } else {
                ++changed;
            }
        }
        EXPECT_TRUE(missed.isEmpty()) << missed.join("\n").toStdString();
        // Without this a dialog with no readable text would pass, as nothing in it could be
        // missed.
        EXPECT_GT(changed, 0);
    }
}

}  // namespace
