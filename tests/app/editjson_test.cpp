// The JSON editor in its three modes; writes never damage the file.
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <json/json.h>

#include <sys/stat.h>

#include "app/dialogs/editjsondlg.h"
#include "common/settingsfixture.h"
#include "core/base/jsonsavable.h"
#include "common/formchild.h"

namespace {

class EditJsonTest : public qvgtest::SettingsFixture {
protected:
    static QPushButton* ok(EditJsonDlg& d) { return qvgtest::formChild<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok); }
    QString writeFile(const char* name, const QByteArray& content)
    {
        const QString path = QString::fromStdString(dir.file(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(EditJsonTest, OkOnlyForValidJson)
{
    EditJsonDlg dialog("{\"a\": 1}", EditJsonDlg::jsonString);
    EXPECT_EQ(dialog.windowTitle(), "JSON editor");
    EXPECT_EQ(ok(dialog)->text(), "Update");
    EXPECT_TRUE(qvgtest::formChild<QLineEdit>(dialog, "pathLineEdit")->isHidden());
    EXPECT_EQ(qvgtest::formChild<QLabel>(dialog, "errorLabel")->text(), "Good JSON string");
    EXPECT_TRUE(ok(dialog)->isEnabled());

    qvgtest::formChild<QPlainTextEdit>(dialog, "plainTextEdit")->setPlainText("");
    EXPECT_EQ(qvgtest::formChild<QLabel>(dialog, "errorLabel")->text(), "Error: empty string");
    EXPECT_FALSE(ok(dialog)->isEnabled());

    for (const char* bad : {"   \n\t", "{\"a\": }", "[1, 2", "nope"}) {
        qvgtest::formChild<QPlainTextEdit>(dialog, "plainTextEdit")->setPlainText(bad);
        Json::Value value;
        std::string error;
        ASSERT_FALSE(quorvel::JsonSavable::loadFromJsonString(bad, value, error));
        EXPECT_EQ(qvgtest::formChild<QLabel>(dialog, "errorLabel")->text(), "Error: " + QString::fromStdString(error).trimmed()) << bad;
        EXPECT_EQ(qvgtest::formChild<QLabel>(dialog, "errorLabel")->styleSheet(), "QLabel{color:red;}");
        EXPECT_FALSE(ok(dialog)->isEnabled()) << bad;
    }
    qvgtest::formChild<QPlainTextEdit>(dialog, "plainTextEdit")->setPlainText("[1, 2]");
    EXPECT_EQ(qvgtest::formChild<QLabel>(dialog, "errorLabel")->styleSheet(), "QLabel{color:green;}");
    EXPECT_TRUE(ok(dialog)->isEnabled());

    qvgtest::formChild<QToolButton>(dialog, "clearBtn")->click();
    EXPECT_TRUE(dialog.getEditedJSonString().isEmpty());
    EXPECT_FALSE(ok(dialog)->isEnabled());
    qvgtest::formChild<QToolButton>(dialog, "resetBtn")->click();
    EXPECT_EQ(dialog.getEditedJSonString(), "{\"a\": 1}") << "Reload puts back the text given";
}

TEST_F(EditJsonTest, CopyPutsTheTextOnTheClipboard)
{
    EditJsonDlg dialog("{\"copy\": true}", EditJsonDlg::jsonString);
    QApplication::clipboard()->setText("before");
    qvgtest::formChild<QToolButton>(dialog, "copyBtn")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "{\"copy\": true}");
}

TEST_F(EditJsonTest, FileModeLoadsAndSavesWithABackup)
{
    const QString path = writeFile("conf.json", "{\"old\": 1}");
    EditJsonDlg dialog(path, EditJsonDlg::jsonPath);
    EXPECT_TRUE(qvgtest::formChild<QLabel>(dialog, "pathLabel")->isHidden());
    EXPECT_EQ(dialog.getEditedJSonString(), "{\"old\": 1}");
    qvgtest::formChild<QPlainTextEdit>(dialog, "plainTextEdit")->setPlainText("{\"new\": 2}");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(read(path), "{\"new\": 2}");
    EXPECT_EQ(read(path + ".bk"), "{\"old\": 1}");
}

TEST_F(EditJsonTest, AFailedWriteKeepsTheFileAndTheDialog)
{
    QDir base(QString::fromStdString(dir.path()));
    base.mkdir("conf");
    const QString path = base.absoluteFilePath("conf/tour.json");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"kept\": [1, 2, 3]}\n");
    }
    const QByteArray before = read(path);
    EditJsonDlg dialog(path, EditJsonDlg::jsonPath);
    dialog.show();
    qvgtest::formChild<QPlainTextEdit>(dialog, "plainTextEdit")->setPlainText("{\"lost\": true}");

    // The folder is moved away and a plain file takes its name: the target
    // now lies below a regular file (a failure even for root).
    ASSERT_TRUE(base.rename("conf", "conf-moved"));
    {
        QFile blocker(base.absoluteFilePath("conf"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(qvgtest::formChild<QLabel>(dialog, "errorLabel")->text().startsWith("Error: ")) << qvgtest::formChild<QLabel>(dialog, "errorLabel")->text().toStdString();
    EXPECT_GT(qvgtest::formChild<QLabel>(dialog, "errorLabel")->text().size(), 7) << "with the reason";
    EXPECT_EQ(read(base.absoluteFilePath("conf-moved/tour.json")), before) << "byte for byte";
    EXPECT_EQ(dialog.getEditedJSonString(), "{\"lost\": true}") << "the edits stay";
}

TEST_F(EditJsonTest, ATargetThatIsNoRegularFileIsLeftAlone)
{
    const QString fifo = QString::fromStdString(dir.file("pipe.json"));
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EditJsonDlg dialog("{}", EditJsonDlg::jsonString);
    dialog.path = fifo;
    dialog.show();
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(qvgtest::formChild<QLabel>(dialog, "errorLabel")->text().startsWith("Error: "));
    struct stat st {};
    ASSERT_EQ(lstat(fifo.toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "not replaced by a regular file";
    EXPECT_FALSE(QFile::exists(fifo + ".bk"));
}

TEST_F(EditJsonTest, ALinkIsWrittenThrough)
{
    const QString real = writeFile("real.json", "{\"v\": 1}");
    const QString link = QString::fromStdString(dir.file("link.json"));
    ASSERT_TRUE(QFile::link(real, link));
    EditJsonDlg dialog(link, EditJsonDlg::jsonPath);
    qvgtest::formChild<QPlainTextEdit>(dialog, "plainTextEdit")->setPlainText("{\"v\": 2}");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read(real), "{\"v\": 2}");
    EXPECT_EQ(read(real + ".bk"), "{\"v\": 1}");
}

class Stored : public quorvel::JsonSavable {
public:
    bool parseJsonAfterLoading(Json::Value& json) override
    {
        if (!json.isObject() || !json.isMember("level")) return false;
        level = json["level"].asInt();
        ++loads;
        return true;
    }
    int level = 0;
    int loads = 0;
};

TEST_F(EditJsonTest, ObjectModeSavesAndReloadsTheObject)
{
    Stored object;
    const QString path = writeFile("obj.json", "{\"level\": 3}");
    ASSERT_TRUE(object.loadFromJsonFile(path.toStdString(), false));
    EditJsonDlg dialog(&object);
    EXPECT_EQ(qvgtest::formChild<QLineEdit>(dialog, "pathLineEdit")->text(), path);
    EXPECT_FALSE(qvgtest::formChild<QLineEdit>(dialog, "pathLineEdit")->isHidden());
    EXPECT_EQ(ok(dialog)->text(), "Save");
    EXPECT_EQ(dialog.getEditedJSonString(), "{\"level\": 3}");

    qvgtest::formChild<QPlainTextEdit>(dialog, "plainTextEdit")->setPlainText("{\"level\": 9}");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(object.level, 9);
    EXPECT_EQ(object.loads, 2);
    EXPECT_EQ(read(path), "{\"level\": 9}");
}

TEST_F(EditJsonTest, ObjectModeCancelAndARefusedFile)
{
    Stored object;
    const QString path = writeFile("obj2.json", "{\"level\": 4}");
    ASSERT_TRUE(object.loadFromJsonFile(path.toStdString(), false));
    {
        EditJsonDlg dialog(&object);
        qvgtest::formChild<QPlainTextEdit>(dialog, "plainTextEdit")->setPlainText("{\"level\": 5}");
        dialog.reject();
    }
    EXPECT_EQ(read(path), "{\"level\": 4}");
    EXPECT_EQ(object.level, 4);

    EditJsonDlg dialog(&object);
    dialog.show();
    qvgtest::formChild<QPlainTextEdit>(dialog, "plainTextEdit")->setPlainText("{\"other\": 1}");
    dialog.accept();
    EXPECT_EQ(object.level, 4) << "the object keeps its values";
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(qvgtest::formChild<QLabel>(dialog, "errorLabel")->text().contains("not accepted"));
}

TEST_F(EditJsonTest, GeometryNameOnlyOutsideObjectMode)
{
    Stored object;
    EditJsonDlg objectDialog(&object);
    EXPECT_TRUE(objectDialog.name.isEmpty());
    EditJsonDlg textDialog("{}", EditJsonDlg::jsonString);
    EXPECT_EQ(textDialog.name, "jsoneditor");
}

}  // namespace
