// Interface languages: the translation files found beside the program, the
// "Languages" menu, switching at run time and the language chosen at start.
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSettings>

#include <cstdlib>

#include <QAbstractItemModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "app/windowdialogs/savaethemelayoutdlg.h"
#include "common/formchild.h"
#include "panels/eval/evaltablewidget.h"
#include "tourui/views/tourviewtableview.h"
#include "tourui/views/tourviewwidget.h"
#include "uikit/widgets/docktypes.h"
#include "windowfixture.h"
#include "common/testdata.h"

namespace {

using windowtest::WindowFixture;

// Fills a temporary folder with compiled translations, starts the window on it and checks which
// languages are offered and which texts then appear. A test prepares the files and the "language"
// key first and calls open afterwards, since the window takes both into account while it starts.
// Choosing an entry updates the current code, the tick and the key at once, but texts follow when
// posted events run, hence the processEvents calls before texts are read. The system locale tests
// start this same program again under another environment and judge the child by its exit code and
// output.
const QString builtLanguages = QString::fromStdString(qvgtest::builtFile(QVG_LANGUAGES_DIR));

// Reports no slots and ignores saves and removals, so the save dialog can be built just to read
// its title, with no files touched.
class NoSlots : public ThemeLayoutSlots {
public:
    QList<int> availableLayoutList() const override { return {}; }
    QList<int> availableThemeList() const override { return {}; }
    void saveLayout(int) override {}
    void saveCustomTheme(int) override {}
    void removeLayout(int) override {}
    void removeTheme(int) override {}
};

class LanguageTest : public WindowFixture {
protected:
    // The base class comes first because the folder lies inside its temporary directory. The
    // folder must be set before a test calls open.
    void SetUp() override
    {
        WindowFixture::SetUp();
        // Kept because choosing a language changes the default locale of the whole process.
        defaultLocale = QLocale();
        folder = QString::fromStdString(dir.path()) + "/languages";
        QDir().mkpath(folder);
        BaseWindow::testLanguageFolder = folder;
    }
    // The static folder and the default locale outlive the fixture, so both are put back;
    // otherwise later tests in this process would start with them.
    void TearDown() override
    {
        WindowFixture::TearDown();
        BaseWindow::testLanguageFolder.clear();
        QLocale::setDefault(defaultLocale);
    }

    // A translation file the build made, copied under a name of the test's.
    void copyBuilt(const QString& code, const QString& name = QString())
    {
        // Without a name, "fr" becomes qvg_fr.qm. With one, French texts can sit under another
        // code. QFile::copy does not overwrite, so using the same target twice fails the
        // assertion.
        const QString target = folder + "/" + (name.isEmpty() ? "qvg_" + code + ".qm" : name);
        ASSERT_TRUE(QFile::copy(builtLanguages + "/qvg_" + code + ".qm", target)) << target.toStdString();
    }

    // A translation made here with lrelease from one German menu title.
    void makeGerman()
    {
        // The source file goes beside the language folder and not into it, so just the compiled
        // file can be found there.
        const QString ts = QString::fromStdString(dir.path()) + "/qvg_de.ts";
        QFile file(ts);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" language=\"de_DE\">\n"
                   "<context><name>MainWindow</name><message><source>File</source>"
                   "<translation>Datei</translation></message></context>\n</TS>\n");
        // Closed before lrelease starts, because the other process reads the text from disk.
        file.close();
        QProcess lrelease;
        lrelease.start(QStringLiteral(QVG_LRELEASE), {ts, "-qm", folder + "/qvg_de.qm"});
        // The limit is one minute. A false result also covers a program that could not be started,
        // before the exit code is looked at.
        ASSERT_TRUE(lrelease.waitForFinished(60000));
        ASSERT_EQ(lrelease.exitCode(), 0) << lrelease.readAllStandardError().toStdString();
    }

    QStringList entryTexts()
    {
        QStringList list;
        for (QAction* action : part<QMenu>("menuLanguages")->actions()) list << action->text();
        return list;
    }
    // Returns a list and not one code, so a test notices when no entry or more than one is ticked.
    QStringList checkedCodes() const
    {
        QStringList list;
        for (const auto& record : window->languageMap) {
            if (record.action->isChecked()) list << record.code;
        }
        return list;
    }
    // Meant for codes that are in the map; for others value() gives a default-made record.
    QAction* entry(const QString& code) { return window->languageMap.value(code).action; }
    // Asks the menu's action, whose flag says whether the entry is offered. The menu's own
    // isVisible would be true just while it is popped up.
    bool menuShown() { return part<QMenu>("menuLanguages")->menuAction()->isVisible(); }

    QLocale defaultLocale;
    QString folder;
};

TEST_F(LanguageTest, EnglishAloneGivesNoMenu)
{
    copyBuilt("en");
    open();
    // The file is there and valid, yet the map stays empty: English alone leaves nothing to choose
    // between.
    EXPECT_TRUE(window->languageMap.isEmpty());
    EXPECT_FALSE(menuShown());
    EXPECT_TRUE(part<QMenu>("menuLanguages")->actions().isEmpty());
}

TEST_F(LanguageTest, MissingFolderGivesNoMenu)
{
    // SetUp has already made the folder, so it has to be taken away again before the window
    // starts.
    QDir(folder).removeRecursively();
    open();
    EXPECT_TRUE(window->languageMap.isEmpty());
    EXPECT_FALSE(menuShown());
}

TEST_F(LanguageTest, EnglishAndFrenchInCodeOrder)
{
    // French is copied first, so the expected order cannot come from the order in which the files
    // were made.
    copyBuilt("fr");
    copyBuilt("en");
    open();
    EXPECT_TRUE(menuShown());
    EXPECT_EQ(entryTexts(), QStringList({"English", "French"}));
    EXPECT_EQ(window->languageMap.keys(), QStringList({"en", "fr"}));
    for (QAction* action : part<QMenu>("menuLanguages")->actions()) EXPECT_TRUE(action->isCheckable());
    EXPECT_EQ(window->languageMap.value("fr").path, folder + "/qvg_fr.qm");
    EXPECT_EQ(window->languageMap.value("fr").country, "France");
    EXPECT_EQ(window->languageFolder, folder);
    EXPECT_TRUE(window->appFolder.endsWith('/'));
}

TEST_F(LanguageTest, ChoosingFrenchSwitchesAtOnceAndIsWritten)
{
    copyBuilt("en");
    copyBuilt("fr");
    open();
    NoSlots noSlots;
    // This dialog exists before the switch and must change its title while it lives. A second one
    // is built after the switch and must start out in French.
    SavaeThemeLayoutDlg openDialog(&noSlots);
    // Creates a theme entry whose text holds a number, so the test also covers a text put together
    // at run time: "Theme 2" becomes "Thème 2" and goes back again.
    window->saveCustomTheme(2);
    const int count = settings->count;

    entry("fr")->trigger();
    // These checks stand before processEvents on purpose, as the choice itself takes effect inside
    // trigger.
    EXPECT_EQ(window->currentLanguage, "fr");
    EXPECT_EQ(checkedCodes(), QStringList{"fr"});
    EXPECT_EQ(ini()->value("language").toString(), "fr");
    EXPECT_EQ(settings->count, count);   // not through a full save
    // Writes pending changes out before a second QSettings on the same path reads the key.
    ini()->sync();
    EXPECT_EQ(QSettings(iniPath, QSettings::IniFormat).value("language").toString(), "fr");
    EXPECT_EQ(QLocale().name(), "fr_FR");

    QCoreApplication::processEvents();
    EXPECT_EQ(part<QMenu>("menuFile")->title(), "Fichier");
    EXPECT_EQ(part<QMenu>("menuTheme")->title(), "Thème");
    EXPECT_EQ(part<QMenu>("menuCustom")->title(), "Personnalisé");
    EXPECT_EQ(part("actionThemeOldPaper")->text(), "Vieux papier");
    EXPECT_EQ(part("actionThemeLayoutSave")->toolTip(), "Enregistrer le thème et la disposition");
    EXPECT_EQ(window->themeActions.value(0)->text(), "Thème 2");
    EXPECT_EQ(openDialog.windowTitle(), "Enregistrer/supprimer thème et disposition");
    SavaeThemeLayoutDlg newDialog(&noSlots);
    EXPECT_EQ(newDialog.windowTitle(), "Enregistrer/supprimer thème et disposition");

    // The way back matters too: texts already replaced by French ones must return to English, the
    // numbered theme and the open dialog included.
    entry("en")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(checkedCodes(), QStringList{"en"});
    EXPECT_EQ(ini()->value("language").toString(), "en");
    EXPECT_EQ(part<QMenu>("menuFile")->title(), "File");
    EXPECT_EQ(window->themeActions.value(0)->text(), "Theme 2");
    EXPECT_EQ(openDialog.windowTitle(), "Save/Delete Theme and Layout");
}

TEST_F(LanguageTest, EveryActionAndMenuHasAFrenchText)
{
    copyBuilt("en");
    copyBuilt("fr");
    open();
    QStringList english;
    // The English texts are kept by position beside the same action and menu pointers, so each
    // object is later compared with its own earlier text.
    const QList<QAction*> actions = window->formActions();
    for (QAction* action : actions) english << action->text();
    QList<QMenu*> menus = part<QMenuBar>("menuBar")->findChildren<QMenu*>();
    QStringList titles;
    for (QMenu* menu : menus) titles << menu->title();

    entry("fr")->trigger();
    QCoreApplication::processEvents();
    // Names of programs and servers stay as they are.
    const QStringList kept = {"Xiangqi", "CXQ", "GameVH", "MoveSky", "Thien thien tuong ky", "Kydao", "Perft",
                              "Nature", "Actions"};
    // The list of kept texts also holds "Nature" and "Actions", which are spelled alike in French,
    // so a correct translation would fail the comparison.
    for (int i = 0; i < actions.size(); i++) {
        if (kept.contains(english[i])) continue;
        EXPECT_NE(actions[i]->text(), english[i]) << actions[i]->objectName().toStdString();
    }
    for (int i = 0; i < menus.size(); i++) {
        // An empty title stays empty in both languages and would fail the inequality, so it is
        // passed over.
        if (titles[i].isEmpty() || kept.contains(titles[i])) continue;
        EXPECT_NE(menus[i]->title(), titles[i]) << menus[i]->objectName().toStdString();
    }
}

TEST_F(LanguageTest, DocksPanelsAndTableHeadersFollowTheLanguage)
{
    copyBuilt("en");
    copyBuilt("fr");
    open();
    QMap<int, QString> english;
    for (auto it = window->dockWidgetMap.cbegin(); it != window->dockWidgetMap.cend(); ++it) {
        english.insert(it.key(), it.value()->windowTitle());
    }
    // Guards the loops below, which would pass without checking a thing if the map were empty.
    ASSERT_GE(english.size(), 15);
    auto tour = window->findChild<TourViewWidget*>();
    auto eval = window->findChild<EvalTableWidget*>();
    ASSERT_NE(tour, nullptr);
    ASSERT_NE(eval, nullptr);
    // Looks the view and its model up on each call, so a model replaced by the switch would be
    // read too. A missing view or model gives an empty string, which fails the comparison without
    // a crash.
    auto evalHeader = [eval]() {
        auto view = eval->findChild<QTableView*>("tableView");
        return view && view->model() ? view->model()->headerData(0, Qt::Horizontal).toString() : QString();
    };
    auto tourHeader = [tour]() {
        return qvgtest::formChild<TourViewTableView>(*tour, "tableView")->model()->headerData(0, Qt::Horizontal).toString();
    };
    EXPECT_EQ(evalHeader(), "depth");
    EXPECT_EQ(tourHeader(), "status");

    entry("fr")->trigger();
    QCoreApplication::processEvents();
    // A changed title only shows that something happened, so two docks are also compared with
    // their exact French titles.
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        EXPECT_NE(window->dockWidgetMap.value(it.key())->windowTitle(), it.value()) << it.key();
    }
    EXPECT_EQ(window->dockWidgetMap.value(DockWidgetType::engineInfo)->windowTitle(), "Infos du moteur");
    EXPECT_EQ(window->dockWidgetMap.value(DockWidgetType::chartFirst)->windowTitle(), "Graphique des scores");
    EXPECT_EQ(qvgtest::formChild<QLabel>(*tour, "infoLabel")->text(), "Aucun tournoi");
    EXPECT_EQ(qvgtest::formChild<QPushButton>(*tour, "ctrlBtn")->text(), "Nouveau");
    EXPECT_EQ(tourHeader(), QString::fromUtf8("\xc3\xa9tat"));
    EXPECT_EQ(evalHeader(), "profondeur");
    // No tournament runs here, so this text is asked of the translator directly. The lookup needs
    // the exact source text, including its leading space.
    EXPECT_EQ(QCoreApplication::translate("TourViewWidget", " Tournament completed!"),
              QString::fromUtf8(" Tournoi termin\xc3\xa9 !"));

    entry("en")->trigger();
    QCoreApplication::processEvents();
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        EXPECT_EQ(window->dockWidgetMap.value(it.key())->windowTitle(), it.value()) << it.key();
    }
    EXPECT_EQ(qvgtest::formChild<QLabel>(*tour, "infoLabel")->text(), "No tournament");
    EXPECT_EQ(evalHeader(), "depth");
}

TEST_F(LanguageTest, ChoosingTheCurrentOneNeitherReloadsNorWrites)
{
    copyBuilt("en");
    copyBuilt("fr");
    open();
    entry("fr")->trigger();
    // The odd value is a marker: had choosing French again written the key, it would read "fr"
    // afterwards.
    ini()->setValue("language", "xx");
    ASSERT_TRUE(QFile::remove(folder + "/qvg_fr.qm"));   // a reload would fail and fall back to English
    // A trigger can flip the tick of a checkable action, so the test also checks that French is
    // still ticked.
    entry("fr")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(ini()->value("language").toString(), "xx");
    EXPECT_EQ(checkedCodes(), QStringList{"fr"});
    EXPECT_EQ(part<QMenu>("menuFile")->title(), "Fichier");
}

TEST_F(LanguageTest, StoredCodeWithoutFileLeavesEveryEntryUnchecked)
{
    copyBuilt("en");
    copyBuilt("fr");
    // German is stored but has no file in the folder. The window then has no current language, not
    // even "en", shows its English texts and leaves the stored key alone.
    ini()->setValue("language", "de");
    open();
    EXPECT_TRUE(checkedCodes().isEmpty());
    EXPECT_TRUE(window->currentLanguage.isEmpty());
    EXPECT_EQ(ini()->value("language").toString(), "de");
    EXPECT_EQ(part<QMenu>("menuFile")->title(), "File");
}

TEST_F(LanguageTest, StoredLanguageIsLoadedAtStart)
{
    copyBuilt("en");
    copyBuilt("fr");
    // Stored before open, so French has to arrive with no entry being triggered.
    ini()->setValue("language", "fr");
    open();
    QCoreApplication::processEvents();   // the language change is posted
    EXPECT_EQ(window->currentLanguage, "fr");
    EXPECT_EQ(checkedCodes(), QStringList{"fr"});
    EXPECT_EQ(part<QMenu>("menuFile")->title(), "Fichier");
    EXPECT_EQ(part("actionThemeDark")->text(), "Sombre");
}

TEST_F(LanguageTest, FileMadeByLreleaseAndCodesCutFromTheName)
{
    makeGerman();
    copyBuilt("en");
    // The code is what follows the last underscore, so qvg_pt_BR.qm gives "BR" and not "pt_BR". In
    // the key order below capitals come before small letters, which puts "BR" ahead of "de".
    copyBuilt("fr", "qvg_pt_BR.qm");
    ini()->setValue("language", "de");
    open();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->languageMap.keys(), QStringList({"BR", "de", "en"}));
    EXPECT_EQ(window->languageMap.value("de").action->text(), "German");
    EXPECT_EQ(part<QMenu>("menuFile")->title(), "Datei");
    // Texts the file does not hold stay in English.
    EXPECT_EQ(part<QMenu>("menuTheme")->title(), "Theme");
}

TEST_F(LanguageTest, BrokenFileFallsBackToEnglishButIsChosen)
{
    copyBuilt("en");
    // The name fits and the content does not. The entry still appears, so the menu is built
    // without proof that a file can be loaded.
    QFile broken(folder + "/qvg_fr.qm");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a translation");
    broken.close();
    open();
    entry("fr")->trigger();
    QCoreApplication::processEvents();
    // The failed load does not undo the choice: tick, current code and key all say French while
    // the texts are English.
    EXPECT_EQ(checkedCodes(), QStringList{"fr"});
    EXPECT_EQ(window->currentLanguage, "fr");
    EXPECT_EQ(ini()->value("language").toString(), "fr");
    EXPECT_EQ(part<QMenu>("menuFile")->title(), "File");
}

TEST_F(LanguageTest, LoadCurrentLanguageFollowsTheKey)
{
    copyBuilt("en");
    copyBuilt("fr");
    open();
    ini()->setValue("language", "fr");
    // Called directly after the key was changed behind the window's back, to show that the key is
    // read anew and not just at start. No events need to run, as only the current code is checked.
    window->loadCurrentLanguage();
    EXPECT_EQ(window->currentLanguage, "fr");
    QAction* english = entry("en");
    // The action is given its code as data before it is passed on, so the call does not rely on
    // what the menu had put there.
    english->setData("en");
    window->switchLanguage(english);
    EXPECT_EQ(window->currentLanguage, "en");
}

// Run in a process of its own, whose system locale is fr_CA; with
// QVG_LANGUAGE_CHILD_STORED the settings hold that language first.
TEST_F(LanguageTest, SystemLocaleChild)
{
    const char* childFolder = std::getenv("QVG_LANGUAGE_CHILD");
    // An ordinary run of all tests has no such variable and skips this one, since it makes sense
    // only under the prepared locale.
    if (!childFolder) GTEST_SKIP() << "started by the system locale tests";
    // Checks the precondition first: if the environment did not take effect, the results below
    // would say nothing about the system locale.
    ASSERT_EQ(QLocale::system().name(), "fr_CA");
    // Replaces the empty folder from this process's own SetUp with the one the parent has filled,
    // before the window starts.
    BaseWindow::testLanguageFolder = QString::fromLocal8Bit(childFolder);
    const QString stored = QString::fromLocal8Bit(qgetenv("QVG_LANGUAGE_CHILD_STORED"));
    if (stored.isEmpty()) {
        // With a language already stored, the start would not show that the system's was used.
        ASSERT_FALSE(ini()->contains("language"));
        open();
    } else {
        ini()->setValue("language", stored);
        open();
        EXPECT_EQ(window->currentLanguage, stored);
        // Sent directly, so the window has handled it when sendEvent returns. The window started
        // in the stored language and must now move to that of the system.
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(window.get(), &change);
    }
    QCoreApplication::processEvents();
    // Both branches meet here: fr_CA has no file of its own, and the one for "fr" serves it. The
    // key must hold "fr" even where it was absent before the start.
    EXPECT_EQ(window->currentLanguage, "fr");
    EXPECT_EQ(checkedCodes(), QStringList{"fr"});
    EXPECT_EQ(part<QMenu>("menuFile")->title(), "Fichier");
    EXPECT_EQ(ini()->value("language").toString(), "fr");
}

// The parameter is the language the child stores before it starts its window; the empty one stores
// none.
class SystemLocaleTest : public LanguageTest, public ::testing::WithParamInterface<const char*> {};

// Without a stored language the system's is loaded at start; a change of the
// system locale to one with a translation makes it current and stores it.
TEST_P(SystemLocaleTest, FrenchCanadaGivesFrench)
{
    copyBuilt("en");
    copyBuilt("fr");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other locale variables, so the result does not depend on the settings
    // of the machine.
    env.insert("LC_ALL", "fr_CA.UTF-8");
    env.insert("QVG_LANGUAGE_CHILD", folder);
    env.insert("QVG_LANGUAGE_CHILD_STORED", GetParam());
    child.setProcessEnvironment(env);
    // Both output channels end up in one text, so a failure shows all the child had to say.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=LanguageTest.SystemLocaleChild"});
    // False after two minutes or if the child could not be started.
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // An exit code of 0 is not enough, because a skipped test or a filter that matches nothing
    // gives it too. The line with one passed test shows that the child really ran.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(StoredLanguage, SystemLocaleTest, ::testing::Values("", "en"));

}  // namespace
