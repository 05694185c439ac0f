// The prompt seam's notices: boxes that block nothing, recorded in tests.
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

#include <gtest/gtest.h>

#include "common/guiapp.h"
#include "common/promptrecorder.h"
#include "uikit/lib/prompts.h"

namespace {

QMessageBox* shownNotice(const QString& name)
{
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto box = qobject_cast<QMessageBox*>(w); box && box->objectName() == name && box->isVisible()) return box;
    }
    return nullptr;
}

TEST(PromptNotices, ANoticeReturnsAtOnceAndLeavesANonModalBoxBesideItsWindow)
{
    qvgtest::ensureGuiApp();
    QMainWindow window;
    window.show();
    prompts::notice(&window, "Title", "Told", prompts::Sign::warning, "noticeWithParent");
    QPointer<QMessageBox> box = shownNotice("noticeWithParent");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), &window);
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->text(), "Told");
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());   // deleted when closed
}

TEST(PromptNotices, ANoticeWithoutParentComesWithTheEventLoopOverTheMainWindow)
{
    qvgtest::ensureGuiApp();
    // Told before the window exists, as the settings do while they are read.
    prompts::notice(nullptr, QString(), "No store", prompts::Sign::information, "noticeWithoutParent");
    EXPECT_EQ(shownNotice("noticeWithoutParent"), nullptr);
    QMainWindow window;
    window.show();
    QCoreApplication::processEvents();
    QMessageBox* box = shownNotice("noticeWithoutParent");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), &window);
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_FALSE(box->isModal());
    delete box;
}

TEST(PromptNotices, ARecorderTakesNoticesWithTheirSignAndShowsNoBox)
{
    qvgtest::ensureGuiApp();
    qvgtest::PromptRecorder recorder;
    prompts::notice(nullptr, "T", "first", prompts::Sign::warning, "recordedNotice");
    prompts::notice(nullptr, "T", "second");
    QCoreApplication::processEvents();
    EXPECT_EQ(shownNotice("recordedNotice"), nullptr);
    ASSERT_EQ(recorder.count(prompts::Kind::notice), 2);
    EXPECT_EQ(recorder.seen[0].text, "first");
    EXPECT_EQ(recorder.seen[0].sign, prompts::Sign::warning);
    EXPECT_EQ(recorder.seen[1].sign, prompts::Sign::information);
}

}  // namespace
