// The key prompt: a masked field with a show toggle, the key typed last
// offered again for the run, and kept in the credential store only when
// "Store this key" is ticked; an older settings file's clear key is taken
// out of the file at once.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include "keysfixture.h"

namespace {

class KeysPrompt : public keystest::KeysFixture {
protected:
    // A prompt as the user would answer it with OK: the key typed, the box set.
    QString typeAndTake(const QString& typed, bool storeTicked)
    {
        PassDlg dlg(nullptr);
        dlg.findChild<QLineEdit*>("textEdit")->setText(typed);
        dlg.findChild<QCheckBox*>("storeCheckBox")->setChecked(storeTicked);
        const QString key = dlg.getPass();
        EXPECT_EQ(dlg.shouldSavePass(), storeTicked);
        return key;
    }
    QString offered()
    {
        PassDlg dlg(nullptr);
        return dlg.findChild<QLineEdit*>("textEdit")->text();
    }
    bool inStore(const QString& key) const
    {
        for (const QString& v : store->secrets) {
            if (v == key) return true;
        }
        return false;
    }
};

}  // namespace

TEST_F(KeysPrompt, TheKeyFieldIsMaskedWithAShowToggle)
{
    typeAndTake("first key", false);
    PassDlg dlg(nullptr);
    auto* edit = dlg.findChild<QLineEdit*>("textEdit");
    auto* show = dlg.findChild<QCheckBox*>("showCheckBox");
    ASSERT_TRUE(edit && show);
    EXPECT_EQ(dlg.windowTitle(), QString("Encryption password"));
    EXPECT_EQ(edit->text(), QString("first key"));   // prefilled, masked
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dlg.findChild<QCheckBox*>("storeCheckBox")->isChecked());
    EXPECT_EQ(dlg.findChild<QCheckBox*>("storeCheckBox")->text(), QString("Store this key"));
    show->setChecked(true);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    show->setChecked(false);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
}

TEST_F(KeysPrompt, TheLastKeyLivesForTheRunAndIsStoredOnlyWhenTickedAndItOpened)
{
    EXPECT_TRUE(offered().isEmpty());
    EXPECT_EQ(typeAndTake("  unticked key \t", false), QString("unticked key"));
    EXPECT_EQ(offered(), QString("unticked key"));
    EXPECT_FALSE(inStore("unticked key"));

    // A cancelled prompt changes nothing.
    {
        PassDlg dlg(nullptr);
        dlg.findChild<QLineEdit*>("textEdit")->setText("typed then cancelled");
        dlg.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
    }
    EXPECT_EQ(offered(), QString("unticked key"));

    // A new run forgets an unticked key.
    restart();
    EXPECT_TRUE(offered().isEmpty());

    EXPECT_EQ(typeAndTake("ticked key", true), QString("ticked key"));
    // Nothing is stored before the key has opened its database.
    EXPECT_FALSE(inStore("ticked key"));
    PassDlg::keyOpened(path("t.kelbo.db3"), "ticked key", true);
    EXPECT_TRUE(inStore("ticked key"));
    EXPECT_FALSE(iniText().contains("ticked key"));
    // An unticked key later in the run is offered in the run, not stored.
    typeAndTake("later key", false);
    EXPECT_EQ(offered(), QString("later key"));
    EXPECT_FALSE(inStore("later key"));
    restart();
    EXPECT_EQ(offered(), QString("ticked key"));
}

TEST_F(KeysPrompt, AnOlderFilesClearKeyIsReadOnceAndRemoved)
{
    settings.reset();
    {
        QSettings older(iniPath, QSettings::IniFormat);
        older.setValue("recentEncryptKey", "old clear key");
        older.setValue("notation", 1);
    }
    open();
    // Gone from the file as soon as the settings were read.
    QFile file(iniPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(text.contains("old clear key"));
    EXPECT_FALSE(text.contains("recentEncryptKey"));
    EXPECT_TRUE(text.contains("notation"));

    EXPECT_EQ(offered(), QString("old clear key"));
    settings->save();
    EXPECT_FALSE(inStore("old clear key"));
    EXPECT_FALSE(iniText().contains("old clear key"));
    restart();
    EXPECT_TRUE(offered().isEmpty());
}
