// The configuration files dialog: paths, enabling rules, copying, the JSON
// editors, the folder choice in the default-scope settings (kept by
// Settings::save when that is the settings file itself), and deleting
// ticked files in order before the recorded exit.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>

#include <fstream>
#include <memory>

#include "app/dialogs/editjsondlg.h"
#include "app/dialogs/nullwindowservices.h"
#include "common/modalanswer.h"
#include "common/promptrecorder.h"
#include "common/settingsfixture.h"
#include "core/base/enums.h"
#include "game/mng/analysisgamemng.h"
#include "game/tourmng/tourmng.h"
#include "prefs/files/settingfileeditdlg.h"
#include "uikit/config/configpath.h"
#include "common/formchild.h"

namespace {

// Stands in for the main window and records the arguments of both calls in order, one entry a
// call, so a test can check how often each was made as well as its value.
class ExitRecordingWindow : public NullWindowServices {
public:
    void prepareExit(bool keepSettings) override { prepared.push_back(keepSettings); }
    void tourAction(int action) override { actions.push_back(action); }
    std::vector<bool> prepared;
    std::vector<int> actions;
};

// Every configuration file in the test's folder, the default-scope settings
// in a folder of the test's, and the exit recorded.
class ConfigFilesDialog : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The program's names: the default-scope store is theirs.
        QCoreApplication::setOrganizationName("QuorvelGUI");
        QCoreApplication::setApplicationName("QuorvelGUI");
        savedFolder = mainConfigPath;
        // The trailing slash is needed: file paths are this folder with the file name put directly
        // behind it.
        mainConfigPath = QString::fromStdString(dir.path()) + "/";
        // Both formats are redirected because a test may change the default one. QSettings objects
        // that already exist are not affected by setPath, so this comes before the first use of
        // the default-scope store.
        for (auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, QString::fromStdString(scope.path()));
        }
        // On Windows and macOS the native store can't be redirected with setPath, so a folder
        // choice could survive from an earlier test. Removing the key makes "no folder chosen" the
        // starting point everywhere.
        QSettings().remove("mainConfigPath");
        savedExit = SettingFileEditDlg::exitFunction;
        // The replacement returns, unlike a real exit, so the dialog's code after the call still
        // runs and the test can go on to inspect the files.
        SettingFileEditDlg::exitFunction = [this](int status) { exits.push_back(status); };
        WindowServices::instance = &window;
    }
    void TearDown() override
    {
        // The window is a member of the fixture and is destroyed with it, so the global pointer
        // must be cleared first.
        WindowServices::instance = nullptr;
        SettingFileEditDlg::exitFunction = savedExit;
        // On Unix this is the folder Qt uses for user-scope settings when no path has been set,
        // which undoes the redirection.
        const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        for (auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, home);
        }
        // tourMng is global, and the enabling test leaves it in the playing state.
        tourMng.tourState = 0;
        mainConfigPath = savedFolder;
        SettingsFixture::TearDown();
    }

    // A missing widget is reported by its name and then returned as null. The test doesn't stop
    // there, so a renamed widget shows up as that message before the caller uses the pointer.
    template <class T>
    static T* child(SettingFileEditDlg& dlg, const char* name)
    {
        T* found = dlg.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Creates the file, or overwrites an existing one, with an empty JSON object.
    void touch(ConfigFilePathPurpose purpose)
    {
        std::ofstream(getConfigFilePath(purpose).toStdString()) << "{}\n";
    }

    // Kept apart from dir, so the default-scope settings file can't be confused with the
    // configuration files that the dialog lists and deletes.
    qvgtest::TempDir scope;
    QString savedFolder;
    std::function<void(int)> savedExit;
    std::vector<int> exits;
    ExitRecordingWindow window;
};

TEST_F(ConfigFilesDialog, ShowsTheFolderAndEveryFilePath)
{
    SettingFileEditDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Configuration files");
    const QString folder = QString::fromStdString(dir.path()) + "/";
    EXPECT_EQ(child<QLineEdit>(dlg, "configFolderLineEdit")->text(), folder);
    const struct {
        const char* field;
        const char* file;
    } rows[] = {
        {"initFileLineEdit", "QuorvelGUI.ini"},      {"layoutFileLineEdit", "quorvellayout.dat"},
        {"jsonGameMngLineEdit", "quorvelmain.json"}, {"jsonEngineLineEdit", "quorvelengines.json"},
        {"jsonTourLineEdit", "quorveltour.json"},    {"jsonPlayingLineEdit", "quorvelplaying.json"},
        {"jsonDlLineEdit", "quorveldllist.json"},
    };
    for (const auto& row : rows) {
        QLineEdit* field = child<QLineEdit>(dlg, row.field);
        // Each path is the folder followed by a fixed file name, and the fields can't be edited,
        // so the folder is changed through the buttons alone.
        EXPECT_EQ(field->text(), folder + row.file);
        EXPECT_TRUE(field->isReadOnly());
    }
    EXPECT_EQ(child<QToolButton>(dlg, "initFileCopyBtn")->toolTip(), "Copy path to clipboard");
    EXPECT_EQ(child<QToolButton>(dlg, "jsonDlEditBtn")->toolTip(), "Edit JSON");
    // The settings file is not JSON and gets a copy button but no editor.
    EXPECT_EQ(dlg.findChild<QToolButton*>("initFileEditBtn"), nullptr);

    // A copy gives exactly the field's text and leaves it selected.
    child<QToolButton>(dlg, "engineJsonCopyBtn")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), folder + "quorvelengines.json");
    EXPECT_EQ(child<QLineEdit>(dlg, "jsonEngineLineEdit")->selectedText(), folder + "quorvelengines.json");
}

TEST_F(ConfigFilesDialog, EnablingRules)
{
    {
        SettingFileEditDlg dlg;
        QPushButton* del = child<QPushButton>(dlg, "delBtn");
        EXPECT_FALSE(del->isEnabled());
        // Delete follows the check boxes both ways: one tick enables it, and taking back the last
        // tick disables it again.
        child<QCheckBox>(dlg, "jsonDlCheckBox")->setChecked(true);
        EXPECT_TRUE(del->isEnabled());
        child<QCheckBox>(dlg, "jsonDlCheckBox")->setChecked(false);
        EXPECT_FALSE(del->isEnabled());
        EXPECT_FALSE(child<QPushButton>(dlg, "defaultFolderBtn")->isEnabled());
        EXPECT_TRUE(child<QToolButton>(dlg, "playingJsonEditBtn")->isEnabled());
        EXPECT_TRUE(child<QCheckBox>(dlg, "jsonTourCheckBox")->isEnabled());
    }
    // A stored folder choice is what enables the default-folder button. It was disabled above
    // because SetUp had removed the key.
    QSettings().setValue("mainConfigPath", QString::fromStdString(scope.file("elsewhere")));
    tourMng.tourState = static_cast<int32_t>(quorvel::TourMng::TourState::playing);
    SettingFileEditDlg dlg;
    EXPECT_TRUE(child<QPushButton>(dlg, "defaultFolderBtn")->isEnabled());
    // While a tournament is playing, the playing file can't be edited but can be ticked for
    // deletion. For the tournament file it is the other way round: it can be edited but not
    // ticked.
    EXPECT_FALSE(child<QToolButton>(dlg, "playingJsonEditBtn")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(dlg, "jsonTourCheckBox")->isEnabled());
    EXPECT_TRUE(child<QToolButton>(dlg, "tourJsonEditBtn")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(dlg, "jsonPlayingCheckBox")->isEnabled());
    // The download list's editor stays enabled but opens nothing meanwhile.
    qvgtest::PromptRecorder prompts;
    child<QToolButton>(dlg, "jsonDlEditBtn")->click();
    EXPECT_TRUE(prompts.seen.empty());
}

// The first box stays ticked after the refusal, so ticking two more makes the second question
// speak of three files. A refusal must leave everything as it was: files present, the window not
// asked to prepare, no exit.
TEST_F(ConfigFilesDialog, QuestionsForOneAndThreeFilesAndNoKeepsThem)
{
    touch(LayoutFile);
    touch(MainJson);
    touch(DownloadListJson);
    qvgtest::PromptRecorder prompts;
    prompts.answerYes = false;
    SettingFileEditDlg dlg;
    child<QCheckBox>(dlg, "layoutFileCheckBox")->setChecked(true);
    child<QPushButton>(dlg, "delBtn")->click();
    child<QCheckBox>(dlg, "jsonGameMngCheckBox")->setChecked(true);
    child<QCheckBox>(dlg, "jsonDlCheckBox")->setChecked(true);
    child<QPushButton>(dlg, "delBtn")->click();
    ASSERT_EQ(prompts.seen.size(), 2u);
    EXPECT_EQ(prompts.seen[0].title, "Files Deleting");
    EXPECT_EQ(prompts.seen[0].text,
              "1 file will be deleted\nAfter deleting, the app will be closed\nAre you sure?");
    EXPECT_EQ(prompts.seen[1].text,
              "3 files will be deleted\nAfter deleting, the app will be closed\nAre you sure?");
    EXPECT_TRUE(QFile::exists(getConfigFilePath(LayoutFile)));
    EXPECT_TRUE(window.prepared.empty());
    EXPECT_TRUE(exits.empty());
}

// Yes: the window stops its writers, the ticked files go (a failure is
// printed), the others stay, then the exit.
TEST_F(ConfigFilesDialog, DeletingStopsTheWindowThenDeletesThenExits)
{
    for (auto purpose : {SettingsIni, LayoutFile, MainJson, EnginesJson, TourJson, PlayingJson, DownloadListJson}) {
        // The settings file is left out because it is a live store, and sync() below writes it to
        // disk. Overwriting it with "{}" would destroy its contents.
        if (purpose != SettingsIni) touch(purpose);
    }
    settings->settings->sync();
    ASSERT_TRUE(QFile::exists(getConfigFilePath(SettingsIni)));
    qvgtest::PromptRecorder prompts;
    {
        SettingFileEditDlg dlg;
        for (const char* tick : {"layoutFileCheckBox", "jsonEngineCheckBox", "jsonPlayingCheckBox"}) {
            child<QCheckBox>(dlg, tick)->setChecked(true);
        }
        child<QPushButton>(dlg, "delBtn")->click();
    }
    // The argument tells the window whether to keep the settings. It is true here because the
    // settings file was not ticked, and false in the second half, where it was.
    EXPECT_EQ(window.prepared, std::vector<bool>{true});
    EXPECT_EQ(exits, std::vector<int>{0});
    for (auto purpose : {LayoutFile, EnginesJson, PlayingJson}) EXPECT_FALSE(QFile::exists(getConfigFilePath(purpose)));
    for (auto purpose : {SettingsIni, MainJson, TourJson, DownloadListJson}) {
        EXPECT_TRUE(QFile::exists(getConfigFilePath(purpose)));
    }

    // The settings file ticked: not kept; a file that cannot go (here a
    // folder of that name with a file in it) is named, the rest still go.
    window.prepared.clear();
    exits.clear();
    const QString tour = getConfigFilePath(TourJson);
    ASSERT_TRUE(QFile::remove(tour));
    // QFile::remove can't delete a folder, which makes the failure certain without changing any
    // permissions.
    ASSERT_TRUE(QDir().mkpath(tour));
    std::ofstream((tour + "/inside").toStdString()) << "x";
    SettingFileEditDlg dlg;
    child<QCheckBox>(dlg, "initFileCheckBox")->setChecked(true);
    child<QCheckBox>(dlg, "jsonTourCheckBox")->setChecked(true);
    // Capture begins just before the click, so the comparison covers just what the deletion itself
    // prints.
    testing::internal::CaptureStderr();
    child<QPushButton>(dlg, "delBtn")->click();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(window.prepared, std::vector<bool>{false});
    // A file that could not be deleted doesn't hold back the exit, nor does it change the status
    // from 0.
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_FALSE(QFile::exists(getConfigFilePath(SettingsIni)));
    EXPECT_EQ(printed, "Error: cannot delete " + tour.toStdString() + "\n");
}

// The main JSON through its editor: the file is rewritten and the manager
// reads it again.
TEST_F(ConfigFilesDialog, JsonEditRewritesAndReloads)
{
    // The manager and the comment mode are global, so both values are saved here and put back at
    // the end of the test.
    const std::string savedPath = gameMng.getJsonPath();
    const quorvel::CommentComputerInfoType savedMode = quorvel::commentComputerInfoType.load();
    // Starting from standard makes the result conclusive: tcec can get into the file and the
    // global only through the edit.
    quorvel::commentComputerInfoType = quorvel::CommentComputerInfoType::standard;
    gameMng.setJsonPath(getConfigFilePath(MainJson).toStdString());
    // The editor needs an existing file with the mode in it, so the manager writes one into the
    // test's folder first.
    gameMng.save();

    qvgtest::PromptRecorder prompts;
    // Runs in place of the modal loop, with the dialog at hand. Its return value becomes the
    // dialog's result, and a dialog of another type is rejected.
    prompts.onDialog = [](QDialog* dialog) {
        auto editor = qobject_cast<EditJsonDlg*>(dialog);
        // The cast to int is required: the other return gives an int, and a lambda with a deduced
        // return type can't mix that with the enum.
        if (!editor) return int(QDialog::Rejected);
        QString text = qvgtest::formChild<QPlainTextEdit>(*editor, "plainTextEdit")->toPlainText();
        // The first group keeps the key, the colon and the spacing, and only the value is
        // exchanged: "computinginfomode": "standard" becomes "computinginfomode": "tcec". Without
        // a match the text stays as it is and the checks below fail.
        text.replace(QRegularExpression("(\"computinginfomode\"\\s*:\\s*)\"[a-z]+\""), "\\1\"tcec\"");
        qvgtest::formChild<QPlainTextEdit>(*editor, "plainTextEdit")->setPlainText(text);
        editor->accept();
        return editor->result();
    };
    SettingFileEditDlg dlg;
    child<QToolButton>(dlg, "gameMngJsonEditBtn")->click();
    ASSERT_EQ(prompts.count(prompts::Kind::dialog), 1);
    // The global shows that the manager read the file again, and the search further down shows
    // that the file itself was rewritten. Either one could hold without the other.
    EXPECT_EQ(quorvel::commentComputerInfoType, quorvel::CommentComputerInfoType::tcec);
    std::ifstream in(getConfigFilePath(MainJson).toStdString());
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(content.find("tcec"), std::string::npos);

    // The playing file goes to the window's record editor.
    child<QToolButton>(dlg, "playingJsonEditBtn")->click();
    EXPECT_EQ(window.actions, std::vector<int>{5});

    gameMng.setJsonPath(savedPath);
    quorvel::commentComputerInfoType = savedMode;
}

// A new folder: stored, told, and the application quits 500 ms later.
TEST_F(ConfigFilesDialog, NewFolderIsStoredAndTheProgramQuits)
{
    const QString chosen = QString::fromStdString(scope.file("chosen"));
    qvgtest::PromptRecorder prompts;
    SettingFileEditDlg dlg;
    dlg.show();
    // Started before the click, so the measured time also includes the prompts. It can therefore
    // serve as a lower limit for the delay, not as an exact value.
    QElapsedTimer clock;
    clock.start();
    prompts.answerPath = chosen;
    child<QPushButton>(dlg, "selectFolderBtn")->click();
    // The warning is the last of the three prompts, and the choice must already be stored by the
    // time it appears.
    ASSERT_TRUE(qvgtest::waitFor([&] { return prompts.count(prompts::Kind::warning) == 1; }));
    EXPECT_EQ(QSettings().value("mainConfigPath").toString(), chosen);
    ASSERT_EQ(prompts.seen.size(), 3u);
    EXPECT_EQ(prompts.seen[0].title, "New folder");
    EXPECT_EQ(prompts.seen[1].title, "Select a folder");
    EXPECT_EQ(prompts.seen[1].kind, prompts::Kind::folder);
    EXPECT_EQ(prompts.seen[2].title, "New selected folder");
    EXPECT_EQ(prompts.seen[2].text,
              "A new folder is set for the configuration folder.\nReload the app needed.\nPress OK button to quit!");

    // The quit ends the application's loop (which also clears the quit for
    // the tests that follow).
    QTimer bound;
    bound.setSingleShot(true);
    // Code 7 tells a timeout from the expected quit, which ends the loop with 0. Without this
    // timer a missing quit would hang the test run.
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    bound.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // Less than the full 500 ms because Qt's coarse timers may fire up to 5 percent early.
    EXPECT_GE(clock.elapsed(), 450);
}

TEST_F(ConfigFilesDialog, DefaultFolderWritesItEmptyAndNoKeepsIt)
{
    QSettings().setValue("mainConfigPath", QString::fromStdString(scope.file("old")));
    qvgtest::PromptRecorder prompts;
    SettingFileEditDlg dlg;
    prompts.answerYes = false;
    child<QPushButton>(dlg, "defaultFolderBtn")->click();
    // Refusing leaves the stored folder untouched; the same button is then clicked again with yes.
    EXPECT_EQ(QSettings().value("mainConfigPath").toString(), QString::fromStdString(scope.file("old")));
    prompts.answerYes = true;
    child<QPushButton>(dlg, "defaultFolderBtn")->click();
    EXPECT_EQ(prompts.seen.back().title, "Default folder");
    EXPECT_EQ(prompts.seen.back().text,
              "The configuration folder will be set back to default folder.\nAre you sure?\n(Reload app needed)");
    // The key is kept with an empty value instead of being removed. Since it is still present, the
    // button stays enabled even though the default folder is now chosen.
    EXPECT_TRUE(QSettings().contains("mainConfigPath"));
    EXPECT_EQ(QSettings().value("mainConfigPath").toString(), "");
    EXPECT_TRUE(child<QPushButton>(dlg, "defaultFolderBtn")->isEnabled());
    // This route changes the stored choice and asks for a reload, but does not call the exit
    // function.
    EXPECT_TRUE(exits.empty());

    // No to the new-folder question: no picker, nothing stored.
    prompts.answerYes = false;
    child<QPushButton>(dlg, "selectFolderBtn")->click();
    EXPECT_EQ(dlg.findChild<QFileDialog*>(), nullptr);
    EXPECT_EQ(prompts.count(prompts::Kind::folder), 0);
}

// With the INI default format the default-scope store is the settings file
// of the default folder itself: saving the settings keeps the key.
TEST_F(ConfigFilesDialog, SettingsSaveKeepsTheFolderChoice)
{
    const QSettings::Format savedFormat = QSettings::defaultFormat();
    // The default format is process-wide, so the old one is saved above and set again at the end.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    const QString storePath = QSettings().fileName();
    EXPECT_TRUE(storePath.endsWith("/QuorvelGUI/QuorvelGUI.ini")) << storePath.toStdString();
    {
        Settings own(storePath, std::make_unique<MemorySecretStore>());
        // Written through another QSettings object after own was constructed, so own has not
        // loaded this key as one of its settings. Saving must still leave it in the shared file.
        QSettings().setValue("mainConfigPath", "/somewhere/else");
        // A changed value proves that save() really wrote to this file. Otherwise the key could
        // have survived just because nothing was saved.
        own.appFontSize = 17;
        own.save();
        own.settings->sync();
    }
    // The local Settings object is destroyed by now, so the global pointer is set to the fixture's
    // own object again.
    Settings::instance = settings.get();
    QSettings reread(storePath, QSettings::IniFormat);
    EXPECT_EQ(reread.value("mainConfigPath").toString(), "/somewhere/else");
    EXPECT_EQ(reread.value("appFontSize").toInt(), 17);
    QSettings::setDefaultFormat(savedFormat);
}

}  // namespace
