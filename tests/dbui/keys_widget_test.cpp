// The key editor of the builder panels: what setData and getData keep, which
// controls show while encryption is on, and the three buttons.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>

#include <gtest/gtest.h>

#include "common/guiapp.h"
#include "dbui/keys/encryptkeywidget.h"
#include "dbui/keys/keygenerator.h"

namespace {

struct KeyEditorParts {
    explicit KeyEditorParts(EncryptKeyWidget& w)
        : box(w.findChild<QCheckBox*>("modeCheckBox")),
          edit(w.findChild<QPlainTextEdit*>("encryptTextEdit")),
          gen(w.findChild<QToolButton*>("encryptGenBtn")),
          copy(w.findChild<QToolButton*>("encryptCopyBtn")),
          clear(w.findChild<QToolButton*>("encryptClearBtn"))
    {
    }
    bool editorShown() const { return !edit->isHidden() && !gen->isHidden() && !copy->isHidden() && !clear->isHidden(); }
    bool editorHidden() const { return edit->isHidden() && gen->isHidden() && copy->isHidden() && clear->isHidden(); }
    QCheckBox* box;
    QPlainTextEdit* edit;
    QToolButton* gen;
    QToolButton* copy;
    QToolButton* clear;
};

}  // namespace

TEST(KeysEditor, SetDataTrimsAndTheBoxRulesTheEditor)
{
    qvgtest::ensureGuiApp();
    EncryptKeyWidget w(nullptr);
    KeyEditorParts p(w);
    ASSERT_TRUE(p.box && p.edit && p.gen && p.copy && p.clear);
    EXPECT_FALSE(p.box->isChecked());
    EXPECT_TRUE(p.editorShown());   // the rule runs first at setData or a toggle

    w.setData(false, "  secret key \n");
    EXPECT_FALSE(p.box->isChecked());
    EXPECT_TRUE(p.editorHidden());
    EXPECT_FALSE(p.box->isHidden());
    bool on = true;
    QString key;
    w.getData(on, key);
    EXPECT_FALSE(on);
    EXPECT_EQ(key, QString("secret key"));   // given also while off

    p.box->setChecked(true);
    EXPECT_TRUE(p.editorShown());
    p.box->setChecked(false);
    EXPECT_TRUE(p.editorHidden());
    w.getData(on, key);
    EXPECT_EQ(key, QString("secret key"));   // hiding keeps the text

    w.setData(true, "\t ");
    w.getData(on, key);
    EXPECT_TRUE(on);
    EXPECT_TRUE(key.isEmpty());   // blanks are no key
    EXPECT_TRUE(p.editorShown());
}

TEST(KeysEditor, GenerateClearAndCopy)
{
    qvgtest::ensureGuiApp();
    EncryptKeyWidget w(nullptr);
    KeyEditorParts p(w);
    w.setData(true, "old text");

    p.gen->click();
    const QString generated = p.edit->toPlainText();
    EXPECT_GE(generated.size(), 64);
    EXPECT_LE(generated.size(), 127);
    EXPECT_FALSE(generated.contains("old text"));
    p.gen->click();
    EXPECT_NE(p.edit->toPlainText(), generated);

    // Copy takes the whole key, also with only a part of it selected.
    QTextCursor part = p.edit->textCursor();
    part.setPosition(0);
    part.setPosition(5, QTextCursor::KeepAnchor);
    p.edit->setTextCursor(part);
    QApplication::clipboard()->clear();
    p.copy->click();
    EXPECT_EQ(QApplication::clipboard()->text(), p.edit->toPlainText());

    p.clear->click();
    EXPECT_TRUE(p.edit->toPlainText().isEmpty());
}
