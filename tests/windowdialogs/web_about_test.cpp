// The about box's latest-version line, its check box, its links, and the
// new-version dialog.
#include <QCoreApplication>
#include <QLabel>
#include <QCheckBox>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include "app/windowdialogs/aboutquorveldlg.h"
#include "app/windowdialogs/newversiondlg.h"
#include "common/settingsfixture.h"
#include "uikit/widgets/clickablelabel.h"
#include "common/formchild.h"

namespace {

// Builds AboutQuorvelDlg and NewVersionDlg on prepared settings and reads the texts of their child
// widgets. The settings, and the link in the ini file, are set before a dialog is constructed,
// because it takes its texts from them then. In the other direction only the check box is tested:
// a change to it must have reached both the settings and the ini file by the time the dialog is
// gone.
class AboutTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // Holds a line break and brackets so that the version label can be seen to take the text
        // over unchanged after "ver ".
        QCoreApplication::setApplicationVersion("0.58 beta\n(rc1)");
    }
};

TEST_F(AboutTest, LatestLineOnlyForANewerBuildWithAText)
{
    // Number and text must both be right: 58 gives no line although it has a text, 59 with an
    // empty text gives none either, and only 59 with "0.59 beta" fills the label.
    const struct {
        int number;
        const char* text;
        const char* line;
    } cases[] = {
        {58, "0.58 beta", ""},
        {59, "", ""},
        {59, "0.59 beta", "The latest:\n0.59 beta"},
    };
    for (const auto& c : cases) {
        settings->check_version_number = c.number;
        settings->check_version_string = c.text;
        AboutQuorvelDlg dlg;
        EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "latestVersionLabel")->text(), c.line) << c.number << " " << c.text;
        EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "versionLabel")->text(), "ver 0.58 beta\n(rc1)");
    }
}

TEST_F(AboutTest, UntouchedWritesNothingAndUntickedStoresModeFalse)
{
    settings->check_version_mode = true;
    // Compared as a difference, so saves made during set-up do not matter.
    const int saves = settings->count;
    { AboutQuorvelDlg dlg; }
    EXPECT_EQ(settings->count, saves);
    // The mode was set only in memory, so the key would appear here only if opening or closing the
    // dialog had written it.
    EXPECT_FALSE(ini()->contains("check-version/mode"));
    {
        AboutQuorvelDlg dlg;
        EXPECT_TRUE(qvgtest::formChild<QCheckBox>(dlg, "autoCheckVersionCheckBox")->isChecked());
        // The block ends the dialog before the checks, which expect exactly one more save.
        qvgtest::formChild<QCheckBox>(dlg, "autoCheckVersionCheckBox")->setChecked(false);
    }
    EXPECT_FALSE(settings->check_version_mode);
    EXPECT_EQ(settings->count, saves + 1);
    EXPECT_FALSE(ini()->value("check-version/mode").toBool());
}

TEST_F(AboutTest, SponsorsCreditsAndLinksComeFromSettingsAndResources)
{
    settings->check_version_sponsor_text = "<b>Alice</b>";
    ini()->setValue("links/home", "https://home.example.org/");
    AboutQuorvelDlg dlg;
    // The sponsor text is read as HTML: the tags turn into formatting and only the name is left as
    // plain text.
    EXPECT_EQ(qvgtest::formChild<QPlainTextEdit>(dlg, "sponsorPlainTextEdit")->toPlainText(), "Alice");
    EXPECT_TRUE(qvgtest::formChild<QPlainTextEdit>(dlg, "creditPlainTextEdit")->toPlainText().contains("volunteers"));
    EXPECT_EQ(qvgtest::formChild<ClickableLabel>(dlg, "homeLabel")->text(), "https://home.example.org/");
    EXPECT_TRUE(qvgtest::formChild<ClickableLabel>(dlg, "homeLabel")->urlLink);
    // No address configured: nothing shown, nothing to open.
    EXPECT_TRUE(qvgtest::formChild<ClickableLabel>(dlg, "forumLabel")->text().isEmpty());
    EXPECT_FALSE(qvgtest::formChild<ClickableLabel>(dlg, "forumLabel")->urlLink);
    EXPECT_FALSE(qvgtest::formChild<QLabel>(dlg, "label_3")->text().isEmpty());
}

TEST_F(AboutTest, NewVersionDialogShowsTheStoredTextAsItStands)
{
    // The empty text is tried too: the label then stays empty, with no other wording put in its
    // place.
    for (const char* text : {"0.60 beta", ""}) {
        settings->check_version_string = text;
        NewVersionDlg dlg;
        EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "versionLabel")->text(), text);
        EXPECT_EQ(dlg.windowTitle(), "New version");
        EXPECT_TRUE(qvgtest::formChild<ClickableLabel>(dlg, "downloadLabel")->text().isEmpty());
    }
}

}  // namespace
