// Games and board pictures out to files: the file dialog confirms an existing
// file, a failed write is reported, pgn-extract reads what was written.
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QPointer>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>

#include <fstream>
#include <sstream>

#include "common/filedialogpick.h"
#include "common/modalanswer.h"
#include "common/testdata.h"
#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "uikit/settings/settings.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

// Picks the path in the next file dialog. With replace set, the question
// about an existing file is answered with it (Yes or No); No leaves the
// dialog open, so it is then cancelled.
std::shared_ptr<qvgtest::MessageBoxRecord> pickInFileDialog(const QString& path, QMessageBox::StandardButton replace)
{
    // The handlers fill the record after this function has returned, so they and the caller share
    // its ownership. Its seen flag tells a caller whether the question came up at all.
    auto record = std::make_shared<qvgtest::MessageBoxRecord>();
    // This just arms a handler. Call it before the action that opens the dialog, because that
    // action blocks until the dialog is closed.
    qvgtest::whenShown<QFileDialog>([path, replace, record](QFileDialog* dialog) {
        qvgtest::typeFileName(dialog, path);
        if (replace != QMessageBox::NoButton) {
            // Has to be armed before accept() below: the question about an existing file opens
            // inside that call, which returns once it is answered.
            qvgtest::whenShown<QMessageBox>([record, replace](QMessageBox* box) {
                record->seen = true;
                record->text = box->text();
                if (QAbstractButton* button = box->button(replace)) {
                    button->click();
                } else {
                    // A box without the wanted button is closed all the same, otherwise the test
                    // would hang in it.
                    box->reject();
                }
            });
        }
        // The dialog may be gone after accept(); the QPointer then turns null instead of dangling.
        QPointer<QFileDialog> alive(dialog);
        static_cast<QDialog*>(dialog)->accept();
        if (alive && alive->isVisible()) alive->reject();
    });
    return record;
}

// A file that is missing or cannot be opened reads as an empty string, so the caller's search for
// text fails instead of crashing.
std::string readAll(const QString& path)
{
    std::ifstream in(path.toStdString());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FilesSaveTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        open();
        // The bytes C3 BC are the UTF-8 form of ü, which lets the save test notice a wrong
        // encoding in the written file.
        ASSERT_NE(window->newGameWithContent(quorvel::ChessVariant::standard,
                                             "[Event \"Club\"]\n[White \"M\xC3\xBCller\"]\n[Black \"Bob\"]\n"
                                             "[Result \"*\"]\n\n1. e4 e5 2. Nf3 *\n",
                                             -1, true),
                  nullptr);
    }
    QString path(const char* name) { return QString::fromStdString(dir.file(name)); }
};

TEST_F(FilesSaveTest, SaveAsWritesAPgnThatPgnExtractReads)
{
    const QString target = path("new.pgn");
    pickInFileDialog(target, QMessageBox::NoButton);
    EXPECT_TRUE(window->saveAs());
    EXPECT_EQ(Settings::instance->settings->value("path/saveas").toString(), target);
    const std::string text = readAll(target);
    // The program writes no space after the move number, while pgn-extract prints "1. e4". The
    // match on its output further down is therefore its own rendering of the parsed game.
    EXPECT_NE(text.find("1.e4 e5 2.Nf3"), std::string::npos) << text;
    EXPECT_NE(text.find("M\xC3\xBCller"), std::string::npos) << text;

    const std::string extract = qvgtest::findProgram("pgn-extract");
    // The skip stands after the checks on the file itself, so these run even where the tool is
    // missing.
    if (extract.empty()) GTEST_SKIP() << "pgn-extract is not installed";
    QProcess run;
    // Both options keep the tool's progress reports off standard error, so anything left there
    // counts as a complaint about the file.
    run.start(QString::fromStdString(extract), {"-s", "--quiet", target});
    ASSERT_TRUE(run.waitForFinished(20000));
    EXPECT_EQ(run.exitCode(), 0);
    const QString errors = QString::fromUtf8(run.readAllStandardError());
    EXPECT_TRUE(errors.trimmed().isEmpty()) << errors.toStdString();
    EXPECT_TRUE(QString::fromUtf8(run.readAllStandardOutput()).contains("1. e4 e5 2. Nf3"));
}

TEST_F(FilesSaveTest, EpdNameWritesEpd)
{
    const QString target = path("positions.epd");
    // The same saveAs() call as for PGN: the suffix of the chosen name decides the format.
    pickInFileDialog(target, QMessageBox::NoButton);
    EXPECT_TRUE(window->saveAs());
    const std::string text = readAll(target);
    EXPECT_EQ(text.find("[Event"), std::string::npos) << text;
    // The position after 1. e4 e5 2. Nf3: white pawn on e4, knight on f3, black pawn on e5, Black
    // to move. The fields after the side to move are left open.
    EXPECT_NE(text.find("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b"), std::string::npos) << text;
}

TEST_F(FilesSaveTest, AnExistingFileIsReplacedOnlyWhenConfirmed)
{
    const QString target = path("collection.pgn");
    const std::string collection = "[Event \"a\"]\n\n1. d4 *\n\n[Event \"b\"]\n\n1. c4 *\n";
    std::ofstream(target.toStdString()) << collection;

    // No keeps the dialog open, the helper then rejects it, and saveAs() returns false with the
    // old two games still in the file.
    auto refused = pickInFileDialog(target, QMessageBox::No);
    EXPECT_FALSE(window->saveAs());
    EXPECT_TRUE(refused->seen);
    EXPECT_TRUE(refused->text.contains("collection.pgn")) << refused->text.toStdString();
    EXPECT_EQ(readAll(target), collection);
    qvgtest::spin(100);

    auto confirmed = pickInFileDialog(target, QMessageBox::Yes);
    EXPECT_TRUE(window->saveAs());
    EXPECT_TRUE(confirmed->seen);
    EXPECT_NE(readAll(target).find("1.e4 e5"), std::string::npos);
}

TEST_F(FilesSaveTest, AFailedWriteSaysSo)
{
    // Not even root may create files there.
    const QString target = "/proc/qvg-save-test.pgn";
    pickInFileDialog(target, QMessageBox::NoButton);
    // Armed before saveAs(), since the error box has to be answered while that call is running.
    auto box = qvgtest::answerMessageBox(QMessageBox::Ok);
    window->saveAs();
    EXPECT_TRUE(box->seen);
    EXPECT_EQ(box->text, QString("Cannot write the file %1").arg(target));
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(FilesSaveTest, CancelChangesNothing)
{
    // A known value is put in first, so a cancelled dialog that still stored a path would be
    // noticed.
    Settings::instance->settings->setValue("path/saveas", "/tmp/kept.pgn");
    qvgtest::whenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(window->saveAs());
    EXPECT_EQ(Settings::instance->settings->value("path/saveas").toString(), "/tmp/kept.pgn");
}

TEST_F(FilesSaveTest, BoardPicturesAreScaledToTheAskedHeight)
{
    struct Case {
        int height;
        int asked;
        int saved;
    };
    // The asked height is an upper limit: 3000 shrinks to 2048, but 1600 is not enlarged. With -1
    // there is no limit and 300 stays 300.
    for (const Case& c : {Case{1600, 2048, 1600}, Case{3000, 2048, 2048}, Case{300, -1, 300}}) {
        QPixmap picture(c.height / 2, c.height);
        picture.fill(Qt::darkGreen);
        const QString target = path("board.png");
        // The cases share one file name. Without the removal the second one would raise the
        // replace question, which NoButton leaves unanswered.
        QFile::remove(target);
        pickInFileDialog(target, QMessageBox::NoButton);
        window->saveImage(&picture, c.asked);
        // Read back from disk; a file that was not written gives a null image of height 0.
        EXPECT_EQ(QImage(target).height(), c.saved) << c.height;
        EXPECT_EQ(Settings::instance->settings->value("path/img").toString(), target);
    }

    // An existing picture is replaced only after the question.
    QPixmap picture(40, 80);
    picture.fill(Qt::red);
    const QString target = path("board.png");
    auto refused = pickInFileDialog(target, QMessageBox::No);
    window->saveImage(&picture, -1);
    EXPECT_TRUE(refused->seen);
    // 300 is the height left by the last case of the loop. Had the refused picture been written,
    // it would be 80.
    EXPECT_EQ(QImage(target).height(), 300);
}

TEST_F(FilesSaveTest, SaveBoardImageActionWritesTheBoard)
{
    const QString target = path("shown.png");
    pickInFileDialog(target, QMessageBox::NoButton);
    // Triggering a disabled action does nothing, so the test stops here instead of checking a file
    // nobody wrote.
    ASSERT_TRUE(part("actionSaveBoardImageAs")->isEnabled());
    part("actionSaveBoardImageAs")->trigger();
    const QImage saved(target);
    // Needed beside the height check, which a null image with height 0 would pass.
    EXPECT_FALSE(saved.isNull());
    EXPECT_LE(saved.height(), 2048);
}

}  // namespace
