// The add-engine dialog: how it opens for each caller, the fields it fills by
// itself (working folder, logo), the configuration it builds from the form,
// the duplicate-name check, drops, and detection runs with real engines
// (Stockfish, Fairy-Max) and a program that is none (/bin/true): engines that
// answer land in the engines file, a cancelled or failed modification leaves
// it byte for byte, a rename leaves one entry, a folder with nothing new
// says so at once.
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSpinBox>

#include <fstream>

#include <gtest/gtest.h>

#include "app/dialogs/addenginedialog.h"
#include "common/filehooks.h"
#include "common/modalanswer.h"
#include "common/settingsfixture.h"
#include "engine/configs/configmng.h"
#include "uikit/country/countrymng.h"
#include "uikit/events/customeventmng.h"
#include "uikit/paths/patheditwidget.h"
#include "common/formchild.h"

using quorvel::Config;
using quorvel::Protocol;

namespace {

// Counts the engine-list events sent over CustomEventMng: a successful add is expected to send
// one, failed runs none. Q_OBJECT in a .cpp file needs the generated addengine_test.moc, included
// at the end; without it the meta-object code would be missing at link time.
class EngineListRecorder : public QObject {
    Q_OBJECT
public:
    // Starts at 0 in every test, because gtest builds a new fixture object, and with it a new
    // recorder, for each one.
    int engineListChanged = 0;
public slots:
    void onCustomEvent(CustomEvent event)
    {
        if (event.type == CustomEventType::engineListChanged) ++engineListChanged;
    }
};

// Creates or overwrites a two-byte file. The chmod call sets the mode exactly, whatever the umask
// left, so a test decides by itself whether the file can count as a program.
void touch(const std::string& path, bool executable = false)
{
    // The temporary stream is destroyed at the end of this statement, so the content is written
    // and the file closed before anything else looks at it.
    std::ofstream(path) << "x\n";
    ::chmod(path.c_str(), executable ? 0755 : 0644);
}

// A file that can't be opened reads as empty, just like an empty one. Comparing two results
// therefore proves something only when one is known to hold data.
QByteArray readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes drops as the window system hands them over.
struct DropTarget : AddEngineDialog {
    using AddEngineDialog::AddEngineDialog;
    using AddEngineDialog::dragEnterEvent;
    using AddEngineDialog::dropEvent;
};

// Points the global configMng at an engines file in the scratch folder, so what the dialog saves
// stays inside the test. The list, its path and the static preferOneEngine outlive a test, so they
// are set afresh here for each one.
class AddEngineTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        qvgtest::installFileHooks();
        // The flag is static and a dialog opened to modify an engine turns it on. Left on, it
        // would make a folder path open the one-engine choice in a later test.
        AddEngineDialog::preferOneEngine = false;
        // Engines left in the global list would upset the size checks and could clash with the
        // names used here.
        quorvel::configMng.clear();
        enginesFile = dir.file("quorvelengines.json");
        savedEnginesPath = quorvel::configMng.getJsonPath();
        quorvel::configMng.setJsonPath(enginesFile);
        CustomEventMng::doConnect(&bus);
    }
    void TearDown() override
    {
        // Disconnected before the clean-up, so the recorder hears nothing the steps below may
        // send.
        CustomEventMng::removeConnect(&bus);
        // The list is emptied while it still points at the scratch file. With the old path back
        // first, a save could write the test's engines there.
        quorvel::configMng.clear();
        quorvel::configMng.setJsonPath(savedEnginesPath);
        SettingsFixture::TearDown();
    }

    // An engine of the list, as detection would have stored it.
    Config* listed(const std::string& name, const std::string& command)
    {
        // The engine is handed to the list and then fetched back by name, so callers get the
        // pointer the list itself holds. They use it later to see whether a dialog touched the
        // listed engine.
        auto config = new Config();
        config->name = config->fullName = name;
        config->command = command;
        config->protocol = Protocol::uci;
        config->detailsPending = false;
        // A recognisable line: a test that edits the form can tell from it whether the edit leaked
        // into the listed engine.
        config->initStrings = {"first"};
        // A code the country box doesn't know. The dialog shows it as an empty choice, and the
        // form's copy then loses it while the listed engine keeps it.
        config->countryCode = "ZZ";
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and can't
        // be used in a function that returns one.
        EXPECT_TRUE(quorvel::configMng.insert(config, true));
        return quorvel::configMng.get(name);
    }

    // Waits until the dialog closed or went back to idle.
    static bool runEnds(AddEngineDialog& dialog, int boundMs = 90000)
    {
        // Success closes the dialog; failure leaves it open, idle and with a visible error. Being
        // idle alone is not enough, as a dialog whose run has yet to start is idle too. Show the
        // dialog first: a hidden one counts as closed at once. True therefore means "ended", not
        // "succeeded", and callers must check the result themselves.
        return qvgtest::waitFor(
            [&dialog] { return !dialog.isVisible() || (!dialog.isDetecting() && qvgtest::formChild<QLabel>(dialog, "errorLabel")->isVisible()); },
            boundMs);
    }

    std::string enginesFile, savedEnginesPath;
    EngineListRecorder bus;
};

TEST_F(AddEngineTest, OpensWithoutPathForOneEngineAndWaits)
{
    // With no path passed in, the engine field is filled from this setting. The remembered path
    // only fills the field: it enables OK but starts no detection.
    ini()->setValue("path/engine", "/usr/games/remembered");
    AddEngineDialog dialog(nullptr, nullptr, QString(), Protocol::none, 0);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Add Engine");
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(dialog, "oneRadioButton")->isChecked());
    EXPECT_EQ(qvgtest::formChild<PathEditWidget>(dialog, "enginePathEditWidget")->getPath(), "/usr/games/remembered");
    QPushButton* ok = qvgtest::formChild<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok);
    EXPECT_TRUE(ok->isEnabled());
    qvgtest::formChild<PathEditWidget>(dialog, "enginePathEditWidget")->setPath(QString());
    // Called directly, so the button's state is worked out from the emptied path before it is
    // checked.
    dialog.updateUI();
    EXPECT_FALSE(ok->isEnabled());
    // Lets events run for a while, so a detection started with a delay would show up in the checks
    // below.
    qvgtest::spin(150);
    EXPECT_FALSE(dialog.isDetecting());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(AddEngineTest, ProtocolAndEloPresets)
{
    // Covers both sides of the limit for a passed Elo: 100 is dropped and kept as 0, while 101 is
    // kept as it is. Protocols none and mix both show as "Auto detect".
    struct Case {
        Protocol protocol;
        int elo;
        QString shown;
        int kept;
    } cases[] = {
        {Protocol::uci, 100, "uci", 0},
        {Protocol::wb, 101, "wb", 101},
        {Protocol::none, 2500, "Auto detect", 2500},
        {Protocol::mix, 0, "Auto detect", 0},
    };
    for (const Case& c : cases) {
        AddEngineDialog dialog(nullptr, nullptr, QString(), c.protocol, c.elo);
        EXPECT_EQ(qvgtest::formChild<QComboBox>(dialog, "protocolComboBox")->currentText(), c.shown);
        EXPECT_EQ(dialog.workingConfig()->elo, c.kept);
    }
    // An engine that has an Elo of its own keeps it: 2000 stays, although the caller passes 2500.
    Config* rated = listed("Rated", "/usr/games/rated");
    rated->elo = 2000;
    AddEngineDialog dialog(nullptr, rated, QString(), Protocol::none, 2500);
    EXPECT_EQ(dialog.workingConfig()->elo, 2000);
}

TEST_F(AddEngineTest, FolderPathOpensTheFolderChoiceUnlessOneIsPreferred)
{
    qvgtest::TempDir empty;
    const QString folder = QString::fromStdString(empty.path());
    {
        // A folder given to the constructor selects the folder choice and starts the run once the
        // dialog is shown; accept() isn't needed.
        AddEngineDialog dialog(nullptr, nullptr, folder, Protocol::none, 0);
        dialog.show();
        EXPECT_TRUE(qvgtest::formChild<QRadioButton>(dialog, "allRadioButton")->isChecked());
        EXPECT_EQ(qvgtest::formChild<PathEditWidget>(dialog, "engineFolderPathEditWidget")->getPath(), folder);
        EXPECT_EQ(qvgtest::formChild<QSpinBox>(dialog, "concurrencySpinBox")->value(), 4);
        // Nothing new there: the run ends at once with its message.
        ASSERT_TRUE(runEnds(dialog, 5000));
        EXPECT_EQ(qvgtest::formChild<QLabel>(dialog, "errorLabel")->text(), QString("No new engine found in the folder %1.").arg(folder));
        EXPECT_TRUE(dialog.isVisible());
        // The folder is remembered in the settings even though the run found nothing in it.
        EXPECT_EQ(ini()->value("engineFolderLineEdit").toString(), folder);
    }
    // The preference outranks the kind of path: the same folder now opens the one-engine choice.
    AddEngineDialog::preferOneEngine = true;
    AddEngineDialog dialog(nullptr, nullptr, folder, Protocol::none, 0);
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(dialog, "oneRadioButton")->isChecked());
}

TEST_F(AddEngineTest, FolderOfKnownEnginesEndsAtOnce)
{
    qvgtest::TempDir folder;
    const std::string engine = folder.file("engine");
    touch(engine, true);
    // The listed command equals the file's path, so the folder's only executable is already known
    // and nothing is left to probe.
    listed("Known", engine);
    AddEngineDialog dialog(nullptr, nullptr, QString(), Protocol::none, 0);
    dialog.show();
    qvgtest::formChild<QRadioButton>(dialog, "allRadioButton")->setChecked(true);
    qvgtest::formChild<PathEditWidget>(dialog, "engineFolderPathEditWidget")->setPath(QString::fromStdString(folder.path()));
    dialog.accept();
    // No events were processed since accept(), so the run must have ended inside that call,
    // without starting a probe.
    EXPECT_FALSE(dialog.isDetecting());
    EXPECT_EQ(qvgtest::formChild<QLabel>(dialog, "errorLabel")->text(),
              QString("No new engine found in the folder %1.").arg(QString::fromStdString(folder.path())));

    // An empty folder field is a different error from a folder without new engines, and is
    // reported through the same label.
    qvgtest::formChild<PathEditWidget>(dialog, "engineFolderPathEditWidget")->setPath(QString());
    dialog.accept();
    EXPECT_EQ(qvgtest::formChild<QLabel>(dialog, "errorLabel")->text(), "Error: The folder is empty!");
}

TEST_F(AddEngineTest, LogoAndWorkingFolderComeFromTheEngineFile)
{
    // An image whose name begins with the engine's name wins over the others; failing that,
    // another image is taken. The name counts up to its first dot, so "myengine.2.0" finds
    // "myengine-logo.jpg". Letter case matters for the name ("Engine" doesn't match "engine.png"
    // and gets "abc.png") but not for the suffix ("LOGO.PNG" is an image).
    struct Case {
        const char* engine;
        std::vector<const char*> images;
        const char* logo;   // empty: none
    } cases[] = {
        {"engine", {"abc.png", "engine.png"}, "engine.png"},
        {"engine", {"abc.png"}, "abc.png"},
        {"Engine", {"abc.png", "engine.png"}, "abc.png"},
        {"myengine.2.0", {"a.png", "myengine-logo.jpg"}, "myengine-logo.jpg"},
        {"engine", {"LOGO.PNG", "readme.txt"}, "LOGO.PNG"},
        {"engine", {"notes.txt"}, ""},
    };
    for (const Case& c : cases) {
        qvgtest::TempDir folder;
        touch(folder.file(c.engine), true);
        // These files hold the same two bytes as any other touched file, so the choice can rest
        // only on their names, not on image data.
        for (const char* image : c.images) touch(folder.file(image));
        ::mkdir(folder.file("sub.png").c_str(), 0755);   // folders never count

        AddEngineDialog dialog(nullptr, nullptr, QString(), Protocol::none, 0);
        // Removes a path the constructor may have taken from the settings, so each case starts
        // from an empty field.
        qvgtest::formChild<PathEditWidget>(dialog, "enginePathEditWidget")->setPath(QString());
        dialog.setExecutable(QString::fromStdString(folder.file(c.engine)));
        const QString expected = *c.logo ? QString::fromStdString(folder.file(c.logo)) : QString();
        EXPECT_EQ(qvgtest::formChild<PathEditWidget>(dialog, "logoPathEditWidget")->getPath(), expected) << c.engine << " " << c.logo;
        EXPECT_EQ(qvgtest::formChild<PathEditWidget>(dialog, "workingFolderPathEditWidget")->getPath(), QString::fromStdString(folder.path()));
    }

    // What the user typed stays.
    qvgtest::TempDir folder;
    touch(folder.file("engine"), true);
    touch(folder.file("engine.png"));
    AddEngineDialog dialog(nullptr, nullptr, QString(), Protocol::none, 0);
    // Both fields are filled before setExecutable(), which fills in only what is still empty.
    // engine.png would otherwise have been chosen as the logo.
    qvgtest::formChild<PathEditWidget>(dialog, "logoPathEditWidget")->setPath("/mine.png");
    qvgtest::formChild<PathEditWidget>(dialog, "workingFolderPathEditWidget")->setPath("/work");
    dialog.setExecutable(QString::fromStdString(folder.file("engine")));
    EXPECT_EQ(qvgtest::formChild<PathEditWidget>(dialog, "logoPathEditWidget")->getPath(), "/mine.png");
    EXPECT_EQ(qvgtest::formChild<PathEditWidget>(dialog, "workingFolderPathEditWidget")->getPath(), "/work");
    // Choosing a program leaves the name empty; setExecutable() doesn't derive one from the file
    // name.
    EXPECT_TRUE(qvgtest::formChild<QLineEdit>(dialog, "nameLineEdit")->text().isEmpty());
}

TEST_F(AddEngineTest, ConfigurationFromTheForm)
{
    Config* engine = listed("Mine", "/usr/games/mine");
    AddEngineDialog dialog(nullptr, engine, QString(), Protocol::none, 0);
    EXPECT_EQ(dialog.windowTitle(), "Modify Engine");
    // isHidden() is used because the dialog was never shown: isVisible() would be false for every
    // child and prove nothing.
    EXPECT_TRUE(qvgtest::formChild<QWidget>(dialog, "choiceRow")->isHidden());
    // Opening the dialog for an existing engine turned the static flag on; SetUp() turns it off
    // again for the next test.
    EXPECT_TRUE(AddEngineDialog::preferOneEngine);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(dialog, "countryComboBox")->currentText(), "");   // unknown code
    EXPECT_EQ(qvgtest::formChild<QPlainTextEdit>(dialog, "initStringTextEdit")->toPlainText(), "first");

    // The text is split at each line break and empty lines are kept: "a\n\nc" gives three entries,
    // and a closing line break adds an empty last one. An empty text is the exception and gives no
    // entries, not one empty entry.
    struct Case {
        QString text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\n\nc", {"a", "", "c"}},
        {"", {}},
        {"setoption name Hash value 16\n", {"setoption name Hash value 16", ""}},
    };
    for (const Case& c : cases) {
        qvgtest::formChild<QPlainTextEdit>(dialog, "initStringTextEdit")->setPlainText(c.text);
        dialog.createEngineConfiguration("Auto detect");
        EXPECT_EQ(dialog.workingConfig()->initStrings, c.lines) << c.text.toStdString();
    }
    qvgtest::formChild<QLineEdit>(dialog, "nameLineEdit")->setText(QString::fromUtf8("Mäne"));
    dialog.createEngineConfiguration("wb");
    // The pointer is read again after the next createEngineConfiguration() call, so the working
    // configuration has to be changed in place and not replaced by a new object.
    const Config* form = dialog.workingConfig();
    EXPECT_EQ(form->name, "Mäne");
    EXPECT_EQ(form->protocol, Protocol::wb);
    // The unknown "ZZ" had no match in the country box, so reading the form back gives an empty
    // code.
    EXPECT_TRUE(form->countryCode.empty());
    EXPECT_FALSE(form->detailsPending);
    dialog.createEngineConfiguration("Auto detect");
    EXPECT_EQ(form->protocol, Protocol::none);

    // The form changed a copy: the list's engine is as it was.
    EXPECT_EQ(engine->name, "Mine");
    EXPECT_EQ(engine->initStrings, std::vector<std::string>({"first"}));
    EXPECT_EQ(engine->countryCode, "ZZ");
}

TEST_F(AddEngineTest, DuplicateNamesAreRefused)
{
    Config* engine = listed("Stockfish", "/usr/games/stockfish");
    listed("Other", "/usr/games/other");
    // Names are compared without regard to letter case, so "OTHER" clashes with "Other". A
    // modified engine is compared with its own entry as well: "STOCKFISH" is refused because
    // "Stockfish" is listed.
    struct Case {
        bool modify;
        QString name;
        bool refused;
    } cases[] = {
        {false, "stockfish", true},
        {false, "OTHER", true},
        {true, "Other", true},
        {true, "STOCKFISH", true},   // only its letter case changed
    };
    for (const Case& c : cases) {
        AddEngineDialog dialog(nullptr, c.modify ? engine : nullptr, QString(), Protocol::none, 0);
        dialog.show();
        qvgtest::formChild<QRadioButton>(dialog, "oneRadioButton")->setChecked(true);
        // A program that exists and can be started, so the refusal can only come from the name.
        qvgtest::formChild<PathEditWidget>(dialog, "enginePathEditWidget")->setPath("/bin/true");
        qvgtest::formChild<QLineEdit>(dialog, "nameLineEdit")->setText(c.name);
        // Prepared before accept(), as a modal box opened by that call would otherwise wait for an
        // answer that never comes.
        auto box = qvgtest::answerMessageBox(QMessageBox::Ok);
        dialog.accept();
        ASSERT_TRUE(qvgtest::waitFor([&] { return box->seen; })) << c.name.toStdString();
        EXPECT_EQ(box->title, "Error: Duplicated name");
        EXPECT_EQ(box->text, "This name is already existent");
        EXPECT_FALSE(dialog.isDetecting());
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST_F(AddEngineTest, DropUsesTheFirstPathAndStartsNothing)
{
    qvgtest::TempDir folder;
    touch(folder.file("engine"), true);
    DropTarget dialog(nullptr, nullptr, QString(), Protocol::none, 0);
    dialog.show();

    // Sends one drag-enter and one drop carrying the same data, calling the handlers directly. The
    // events only point to the QMimeData, which is declared first so that it outlives them.
    auto drop = [&dialog](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Cleared beforehand, so that an accepted event afterwards is the handler's doing.
        enter.setAccepted(false);
        dialog.dragEnterEvent(&enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        dialog.dropEvent(&event);
    };
    // The first path decides: the folder selects the folder choice and the program after it is
    // ignored. The next drop has the order reversed.
    drop({QUrl::fromLocalFile(QString::fromStdString(folder.path())), QUrl::fromLocalFile("/bin/true")});
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(dialog, "allRadioButton")->isChecked());
    EXPECT_EQ(qvgtest::formChild<PathEditWidget>(dialog, "engineFolderPathEditWidget")->getPath(), QString::fromStdString(folder.path()));

    drop({QUrl::fromLocalFile(QString::fromStdString(folder.file("engine"))), QUrl::fromLocalFile("/tmp")});
    EXPECT_TRUE(qvgtest::formChild<QRadioButton>(dialog, "oneRadioButton")->isChecked());
    EXPECT_EQ(qvgtest::formChild<PathEditWidget>(dialog, "enginePathEditWidget")->getPath(), QString::fromStdString(folder.file("engine")));
    // A dropped engine also fills the empty working folder, just as setExecutable() does.
    EXPECT_EQ(qvgtest::formChild<PathEditWidget>(dialog, "workingFolderPathEditWidget")->getPath(), QString::fromStdString(folder.path()));
    // A path given to the constructor starts a run by itself, but a drop must not. The wait gives
    // a delayed start time to show.
    qvgtest::spin(100);
    EXPECT_FALSE(dialog.isDetecting());
}

TEST_F(AddEngineTest, StockfishIsAddedWithItsOptions)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    // The path given here makes the dialog start detecting once it is shown, so the test never
    // calls accept().
    AddEngineDialog dialog(nullptr, nullptr, QString::fromStdString(stockfish), Protocol::none, 0);
    dialog.show();
    ASSERT_TRUE(runEnds(dialog));
    // runEnds() is also true after a failure, so the result is checked apart, with the dialog's
    // own error text as the explanation.
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << qvgtest::formChild<QLabel>(dialog, "errorLabel")->text().toStdString();
    ASSERT_EQ(quorvel::configMng.size(), 1u);
    const Config* added = quorvel::configMng.getAt(0);
    EXPECT_EQ(added->command, stockfish);
    EXPECT_EQ(added->protocol, Protocol::uci);
    // The test never entered these options; they are in the configuration because the engine
    // reported them during detection.
    EXPECT_NE(added->getOption("Threads"), nullptr);
    EXPECT_NE(added->getOption("Hash"), nullptr);
    const QByteArray file = readAll(enginesFile);
    EXPECT_TRUE(file.contains("\"Threads\"")) << file.left(400).toStdString();
    EXPECT_TRUE(file.contains("\"Hash\""));
    // Waited for and not read at once, since the event may be delivered only after the dialog has
    // closed.
    EXPECT_TRUE(qvgtest::waitFor([this] { return bus.engineListChanged == 1; }));
}

// GNU Chess added by its path alone: it is no UCI engine, and its UCI try
// ends by the stall limit (it keeps using processor time after rejecting
// "uci"); the WinBoard try that follows finds it.
TEST_F(AddEngineTest, GnuChessIsAddedAsAWinBoardEngine)
{
    QVG_REQUIRE_PROGRAM("gnuchess", gc);
    AddEngineDialog dialog(nullptr, nullptr, QString::fromStdString(gc), Protocol::none, 0);
    dialog.show();
    // The limit is above the usual 90 seconds because the UCI try has to run into its stall limit
    // before the WinBoard try begins.
    ASSERT_TRUE(runEnds(dialog, 150000));
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << qvgtest::formChild<QLabel>(dialog, "errorLabel")->text().toStdString();
    ASSERT_EQ(quorvel::configMng.size(), 1u);
    const Config* added = quorvel::configMng.getAt(0);
    EXPECT_EQ(added->command, gc);
    EXPECT_EQ(added->protocol, Protocol::wb);
    EXPECT_EQ(added->idName, "GNU Chess");
    EXPECT_TRUE(readAll(enginesFile).contains("GNU Chess"));
    EXPECT_TRUE(qvgtest::waitFor([this] { return bus.engineListChanged == 1; }));
}

TEST_F(AddEngineTest, ProgramsThatAreNoEngineStayOpenWithTheReason)
{
    QVG_REQUIRE_PROGRAM("fairymax", fairymax);
    // A script that dies of a signal at start, a text file and no file.
    const std::string crash = dir.file("crash.sh");
    std::ofstream(crash) << "#!/bin/sh\necho boom >&2\nkill -SEGV $$\n";
    ::chmod(crash.c_str(), 0755);
    const std::string text = dir.file("notes.txt");
    // Written without the executable bit, so this file can't be started at all.
    touch(text);
    // The message depends on the protocol asked for, not on how the program failed: with none it
    // says "any protocol", with a chosen one "the selected protocol". Fairy-Max is a WinBoard
    // engine, so it fails here only because UCI is demanded. A missing file is reported like a
    // program that gives no answer.
    struct Case {
        std::string program;
        Protocol protocol;
        QString message;
    } cases[] = {
        {"/bin/true", Protocol::none, "Error: This engine doesn't support any protocol!"},
        {fairymax, Protocol::uci, "Error: This engine doesn't support the selected protocol!"},
        {crash, Protocol::none, "Error: This engine doesn't support any protocol!"},
        {text, Protocol::none, "Error: This engine doesn't support any protocol!"},
        {dir.file("missing"), Protocol::wb, "Error: This engine doesn't support the selected protocol!"},
    };
    for (const Case& c : cases) {
        AddEngineDialog dialog(nullptr, nullptr, QString::fromStdString(c.program), c.protocol, 0);
        dialog.show();
        ASSERT_TRUE(runEnds(dialog)) << c.program;
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(qvgtest::formChild<QLabel>(dialog, "errorLabel")->text(), c.message) << c.program;
        EXPECT_TRUE(qvgtest::formChild<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());
        EXPECT_TRUE(qvgtest::formChild<QProgressBar>(dialog, "progressBar")->isHidden());
        EXPECT_EQ(quorvel::configMng.size(), 0u);
    }
    // One recorder listened through all the cases, so this covers every failed run above.
    EXPECT_EQ(bus.engineListChanged, 0);
}

// A probe's time depends on the engine: while it runs the bar is busy and
// the label says which protocol is tried and for how long.
TEST_F(AddEngineTest, TheProbeShowsItsProtocolAndTime)
{
    QVG_REQUIRE_PROGRAM("fairymax", fairymax);
    AddEngineDialog dialog(nullptr, nullptr, QString::fromStdString(fairymax), Protocol::none, 0);
    dialog.show();
    // Collects each new text of the label while a probe runs. As the text includes the seconds,
    // one try can add several entries, such as "Trying UCI... 1 s" and "Trying UCI... 2 s".
    QStringList seen;
    int busyBars = 0;
    ASSERT_TRUE(qvgtest::waitFor([&] {
        const QString text = qvgtest::formChild<QLabel>(dialog, "workingLabel")->text();
        if (dialog.isDetecting() && !qvgtest::formChild<QLabel>(dialog, "workingLabel")->isHidden() && (seen.isEmpty() || seen.last() != text)) {
            seen << text;
            // A QProgressBar whose minimum and maximum are both 0 shows as busy. The count must
            // equal the number of texts at the end, so the bar has to be busy at each one.
            busyBars += qvgtest::formChild<QProgressBar>(dialog, "progressBar")->maximum() == 0;
        }
        // Needing more than one text keeps the wait from ending while the dialog is still idle
        // before its run.
        return !dialog.isVisible() || (!dialog.isDetecting() && seen.size() > 1);
    }, 90000));
    const QString all = seen.join(" | ");
    EXPECT_TRUE(all.contains(QRegularExpression("Trying UCI\\.\\.\\. \\d+ s"))) << all.toStdString();
    EXPECT_TRUE(all.contains("Trying WinBoard...")) << all.toStdString();
    // indexOf() gives -1 for a missing text, which would pass as "earlier"; the two checks above
    // rule that out.
    EXPECT_TRUE(all.indexOf("Trying UCI") < all.indexOf("Trying WinBoard")) << all.toStdString();
    EXPECT_EQ(busyBars, seen.size());
}

TEST_F(AddEngineTest, CancelledOrFailedModifyLeavesTheEnginesFile)
{
    // The engine is listed as UCI but its program answers nothing, so a modification that goes as
    // far as detection has to fail.
    Config* engine = listed("Broken", "/bin/true");
    ASSERT_TRUE(quorvel::configMng.save());
    const QByteArray before = readAll(enginesFile);
    // readAll() returns nothing for a missing file too, so without this check the later
    // comparisons could match two empty results.
    ASSERT_FALSE(before.isEmpty());

    {
        AddEngineDialog dialog(nullptr, engine, QString(), Protocol::none, 0);
        dialog.show();
        qvgtest::formChild<QLineEdit>(dialog, "nameLineEdit")->setText("Renamed");
        qvgtest::formChild<QPlainTextEdit>(dialog, "initStringTextEdit")->setPlainText("changed");
        // Cancels after real edits to the form, which must reach neither the listed engine nor the
        // file.
        dialog.reject();
    }
    EXPECT_EQ(readAll(enginesFile), before);
    EXPECT_EQ(engine->name, "Broken");

    // Makes the same edits again, but accepts them this time, so the run fails during detection
    // instead of being cancelled.
    AddEngineDialog dialog(nullptr, engine, QString(), Protocol::none, 0);
    dialog.show();
    qvgtest::formChild<QLineEdit>(dialog, "nameLineEdit")->setText("Renamed");
    qvgtest::formChild<QPlainTextEdit>(dialog, "initStringTextEdit")->setPlainText("changed");
    dialog.accept();
    ASSERT_TRUE(runEnds(dialog));
    EXPECT_EQ(qvgtest::formChild<QLabel>(dialog, "errorLabel")->text(), "Error: This engine doesn't support the selected protocol!");
    EXPECT_EQ(readAll(enginesFile), before);
    // Compares pointers: the list must still hold the very same object, not an equal copy put back
    // after the failure.
    EXPECT_EQ(quorvel::configMng.get("Broken"), engine);
    EXPECT_EQ(quorvel::configMng.get("Renamed"), nullptr);
    EXPECT_EQ(engine->initStrings, std::vector<std::string>({"first"}));
}

TEST_F(AddEngineTest, RenamedEngineIsListedOnce)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    Config* engine = listed("OldFish", stockfish);
    // Drops the made-up line from listed(), which means nothing to a real engine.
    engine->initStrings.clear();
    ASSERT_TRUE(quorvel::configMng.save());
    AddEngineDialog dialog(nullptr, engine, QString(), Protocol::none, 0);
    dialog.show();
    qvgtest::formChild<QLineEdit>(dialog, "nameLineEdit")->setText("NewFish");
    dialog.accept();
    ASSERT_TRUE(runEnds(dialog));
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << qvgtest::formChild<QLabel>(dialog, "errorLabel")->text().toStdString();
    EXPECT_EQ(quorvel::configMng.size(), 1u);
    // The new name has to replace the old entry. Adding it beside the old one would leave two
    // engines with the same command.
    EXPECT_EQ(quorvel::configMng.get("OldFish"), nullptr);
    // Looked up by its new name and not through the earlier pointer, as the accepted change may
    // have replaced the listed object.
    ASSERT_NE(quorvel::configMng.get("NewFish"), nullptr);
    const QByteArray file = readAll(enginesFile);
    EXPECT_TRUE(file.contains("NewFish"));
    EXPECT_FALSE(file.contains("OldFish"));
}

TEST_F(AddEngineTest, FolderRunFindsTheNewEngine)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    qvgtest::TempDir folder;
    ::mkdir(folder.file("sub").c_str(), 0755);
    // A link one level down shows two things: subfolders are searched, and the stored command is
    // the path found in the folder, not the file the link leads to.
    ASSERT_EQ(::symlink(stockfish.c_str(), folder.file("sub/stockfish").c_str()), 0);
    touch(folder.file("readme.txt"));
    AddEngineDialog dialog(nullptr, nullptr, QString::fromStdString(folder.path()), Protocol::none, 0);
    dialog.show();
    ASSERT_TRUE(runEnds(dialog));
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << qvgtest::formChild<QLabel>(dialog, "errorLabel")->text().toStdString();
    ASSERT_EQ(quorvel::configMng.size(), 1u);
    EXPECT_EQ(quorvel::configMng.getAt(0)->command, folder.file("sub/stockfish"));
    // In a folder run the bar counts programs to probe. The maximum is 1 because readme.txt isn't
    // executable and is left out; a value of 1 means that the one probe has finished.
    EXPECT_EQ(qvgtest::formChild<QProgressBar>(dialog, "progressBar")->maximum(), 1);
    EXPECT_EQ(qvgtest::formChild<QProgressBar>(dialog, "progressBar")->value(), 1);
}

}  // namespace

#include "addengine_test.moc"
