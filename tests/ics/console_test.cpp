// The raw console (the Log tab): server text as it comes, shown in bursts
// but in order with the panel's commands, cut at a NUL, at most 1000 blocks;
// status lines; typed commands; behind another tab, laid out once shown.
#include <QTabWidget>
#include <QTextBlock>

#include <gtest/gtest.h>

#include "common/settingsfixture.h"
#include "ics/telnet/qtelnet.h"
#include "ics/ui/icstelnetwidget.h"
#include "mockserver.h"
#include "panels/enginelog/plaintextlog.h"
#include "uikit/lib/memcombobox.h"

using icstest::waitFor;

namespace {

// Feeds server text, panel commands and status lines to a console widget and compares the log's
// whole text with what is expected. Text appears some time after it is added, so the tests poll
// with waitFor instead of reading at once. The console is shown during set-up because one that is
// not visible holds its text back, which the tab test examines with a second console. Helpers find
// the log by its object name, so renaming that child breaks them.
class IcsConsole : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        console = std::make_unique<IcsTelnetWidget>();
        console->show();
    }
    QString text() const { return console->findChild<PlainTextLog*>("plainTextEdit")->toPlainText(); }
    int blocks() const { return console->findChild<PlainTextLog*>("plainTextEdit")->document()->blockCount(); }
    bool shows(const QString& what) const
    {
        return waitFor([&] { return text() == what; }, 5000);
    }

    std::unique_ptr<IcsTelnetWidget> console;
};

TEST_F(IcsConsole, ServerTextAndCommandsInOrderAReadAParagraphCutAtANul)
{
    // Each call starts a new paragraph, even after text without a line break: the prompt stands
    // alone, "line " and "two" stay apart, and the break ending "two" leaves an empty paragraph
    // before the command.
    console->addText("fics% ", 6);
    console->addText("line one\nline ", 14);
    console->addText("two\n", 4);
    console->addText(QStringLiteral("> games /s"));
    const char withNul[] = "before\0after";
    // The length is passed explicitly, 12 bytes without the literal's own end, so the NUL lies
    // inside the text and "after" must be dropped.
    console->addText(withNul, int(sizeof(withNul) - 1));
    EXPECT_TRUE(shows("fics% \nline one\nline \ntwo\n\n> games /s\nbefore")) << text().toStdString();

    console->clearAll();
    console->addText("gone", 4);
    console->clearAll();
    // The condition never holds, so this simply lets 300 ms pass, time in which text that
    // clearAll() failed to discard would appear.
    waitFor([] { return false; }, 300);
    EXPECT_EQ(text(), "");

    // A status text ending in a line break gets no second one (each text
    // is a paragraph, so its own break leaves one empty line).
    console->setStatusText("Disconnected\n", true);
    console->setStatusText("Closing", true);
    console->setStatusText("not shown", false);
    EXPECT_TRUE(shows("Disconnected\n\nClosing\n\n")) << text().toStdString();
}

TEST_F(IcsConsole, AFloodKeepsTheLast1000Blocks)
{
    // 300 reads of 20 lines make rows 0 to 5999. With the limit at 1000 blocks, rows 5000 to 5999
    // remain.
    for (int read = 0; read < 300; read++) {
        QByteArray chunk;
        for (int line = 0; line < 20; line++) chunk += "row " + QByteArray::number(read * 20 + line) + "\n";
        // Without its last line break a read gives exactly 20 paragraphs; an empty one per read
        // would upset the row count.
        chunk.chop(1);
        console->addText(chunk.constData(), chunk.size());
    }
    ASSERT_TRUE(waitFor([&] { return text().endsWith("row 5999"); }, 5000)) << text().right(200).toStdString();
    EXPECT_EQ(blocks(), IcsTelnetWidget::maxBlocks);
    EXPECT_TRUE(text().startsWith("row 5000\n")) << text().left(100).toStdString();
    // Later text still follows.
    console->addText("after", 5);
    // The new paragraph pushes out the oldest one, so the block count stays at the limit.
    EXPECT_TRUE(waitFor([&] { return text().endsWith("row 5999\nafter"); }, 5000));
    EXPECT_EQ(blocks(), IcsTelnetWidget::maxBlocks);
}

TEST_F(IcsConsole, BehindAnotherTabTheTextWaitsAndShowsTheSameWhenTheTabIsOpened)
{
    // The dock's Log tab behind its Control tab.
    QTabWidget tabs;
    auto* front = new QWidget;
    auto* behind = new IcsTelnetWidget;
    tabs.addTab(front, "Control");
    tabs.addTab(behind, "Log");
    tabs.show();
    // Gives both consoles the same stream, so the visible one serves as the model for the hidden
    // one.
    auto feed = [](IcsTelnetWidget* log) {
        for (int read = 0; read < 300; read++) {
            QByteArray chunk;
            for (int line = 0; line < 20; line++) chunk += "row " + QByteArray::number(read * 20 + line) + "\n";
            chunk.chop(1);
            log->addText(chunk.constData(), chunk.size());
            if (read == 150) log->addText(QStringLiteral("> games /s"));
        }
        log->addText("fics% ", 6);
    };
    feed(console.get());
    feed(behind);
    const auto* hidden = behind->findChild<PlainTextLog*>("plainTextEdit");
    waitFor([] { return false; }, 300);
    EXPECT_TRUE(hidden->toPlainText().isEmpty());
    // The visible console must have caught up before it can be compared.
    ASSERT_TRUE(waitFor([&] { return text().endsWith("fics% "); }, 5000));
    tabs.setCurrentIndex(1);
    // Read without waiting: the held text has to be in place by the time the tab switch returns.
    EXPECT_EQ(hidden->toPlainText(), text());
    EXPECT_EQ(hidden->document()->blockCount(), IcsTelnetWidget::maxBlocks);
    // Shown, it follows again.
    behind->addText("after", 5);
    EXPECT_TRUE(waitFor([&] { return hidden->toPlainText().endsWith("fics% \nafter"); }, 5000));
}

TEST_F(IcsConsole, StatusLinesOfAFailedConnectAndACommandTypedWhileDisconnected)
{
    telnet->abort();
    console->clearAll();
    // The ending .invalid is reserved and never resolves, so the connection fails without
    // depending on a real host.
    telnet->connectToHost("no-such-host.invalid", 5000);
    ASSERT_TRUE(waitFor([&] { return text().contains("Disconnected"); }, 30000)) << text().toStdString();
    EXPECT_TRUE(text().startsWith("Resolve DNS no-such-host.invalid\n")) << text().toStdString();

    auto box = console->findChild<MemComboBox*>("comboBox");
    const QString before = text();
    // Raises the input box's signal directly, as if the command had been typed. While disconnected
    // it must neither add to the log nor open a connection.
    emit box->command("finger");
    waitFor([] { return false; }, 300);
    EXPECT_EQ(text(), before);
    EXPECT_FALSE(telnet->isConnected());
}

}  // namespace
