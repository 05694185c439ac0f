/*
 * Lets the user pick one of three record sources and a target path, and enables OK only while the
 * two fit together. The constructor builds the form, turns the emptiness flags into enabled and
 * checked radio buttons, and then connects the signals. From there each click on a choice and each
 * finished path edit runs updateUI, which asks getExportSource whether there is anything to export
 * and problem whether the path suits the choice. Nothing is written here: the caller reads
 * getExportSource and outPath.
 */
#include "dbui/main/dbexportdlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gamedb/core.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"

DbExportDlg::DbExportDlg(kelbo::DbType dbType, bool inMemory, bool mainEmpty, bool queryEmpty, bool pqlEmpty,
                         QWidget* parent)
    : MyDialog(parent, QString()),
      inMemory(inMemory),
      dbType(dbType),
      mainEmpty(mainEmpty),
      queryEmpty(queryEmpty),
      pqlEmpty(pqlEmpty)
{
    // The form has to exist before the lines below, which all go through the pointers in ui that
    // buildForm fills.
    setObjectName("DbExportDlg");
    buildForm();

    // An empty main database disables all three choices, whatever the other two flags say;
    // getExportSource recognises that state and returns 3.
    ui.firstRB->setEnabled(!mainEmpty);
    ui.sqlTabRB->setEnabled(!mainEmpty && !queryEmpty);
    ui.pqlTabRB->setEnabled(!mainEmpty && !pqlEmpty);
    // buildForm left the SQL choice checked, so only an empty query needs another default. With
    // queryEmpty true and pqlEmpty false, a database on disk starts on the PQL choice and one in
    // memory on the whole database.
    if (queryEmpty) {
        (pqlEmpty || inMemory ? ui.firstRB : ui.pqlTabRB)->setChecked(true);
    }

    // The dialog is not visible yet, so this call sets texts only; the updateUI at the end of the
    // constructor makes the first check.
    languageChange();
    ui.pathEditWidget->setSavingKey("path/dbexport");
    ui.pathEditWidget->showCheckBox(false);
    ui.pathEditWidget->showDeleteBtn(true);

    // clicked comes from the user's action and not from setChecked, so the defaults chosen above
    // do not trigger a check.
    for (QRadioButton* button : {ui.firstRB, ui.sqlTabRB, ui.pqlTabRB}) {
        connect(button, &QRadioButton::clicked, this, &DbExportDlg::updateUI);
    }
    connect(ui.pathEditWidget, &PathEditWidget::signalEditingFinished, this, [this] {
        pathUsed = true;
        updateUI();
    });
    updateUI();
}

void DbExportDlg::buildForm()
{
    resize(594, 243);
    auto* layout = new QVBoxLayout(this);
    // Builds one line of the form: a choice, its red label and a stretch that keeps both to the
    // left. The pointers are taken by reference so that the row fills the fields of ui directly.
    auto choiceRow = [&](QRadioButton*& button, const char* buttonName, QLabel*& warning, const char* warningName,
                         bool italic) {
        auto* row = new QHBoxLayout;
        button = named<QRadioButton>(this, buttonName);
        row->addWidget(button);
        warning = named<QLabel>(this, warningName);
        warning->setStyleSheet("color:red");
        warning->setTextInteractionFlags(Qt::TextBrowserInteraction);
        if (italic) {
            QFont f = warning->font();
            f.setItalic(true);
            warning->setFont(f);
        }
        row->addWidget(warning);
        row->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        layout->addLayout(row);
    };
    choiceRow(ui.firstRB, "firstRB", ui.warninglabel1, "warninglabel1", true);
    choiceRow(ui.sqlTabRB, "sqlTabRB", ui.warninglabel2, "warninglabel2", false);
    choiceRow(ui.pqlTabRB, "pqlTabRB", ui.warninglabel3, "warninglabel3", false);
    ui.sqlTabRB->setChecked(true);

    auto* fileRow = new QHBoxLayout;
    ui.toFileLabel = named<QLabel>(this, "toFileLabel");
    ui.toFileLabel->setMinimumWidth(50);
    ui.toFileLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    fileRow->addWidget(ui.toFileLabel);
    ui.pathEditWidget = named<PathEditWidget>(this, "pathEditWidget");
    ui.pathEditWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    fileRow->addWidget(ui.pathEditWidget, 1);
    layout->addLayout(fileRow);
    layout->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    ui.infoLabel = named<QLabel>(this, "infoLabel");
    ui.infoLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui.infoLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    layout->addWidget(ui.infoLabel);
    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ui.buttonBox->setCenterButtons(true);
    layout->addWidget(ui.buttonBox);
}

void DbExportDlg::languageChange()
{
    setWindowTitle(tr("Export data into a file"));
    ui.firstRB->setText(tr("Whole database"));
    ui.sqlTabRB->setText(tr("All records displaying in SQL query tab"));
    ui.pqlTabRB->setText(tr("All records displaying in PQL tab"));
    // The red labels show why a choice is disabled, and stay blank for a source that has records.
    const QString empty = tr("(empty)");
    ui.warninglabel1->setText(mainEmpty ? empty : QString());
    ui.warninglabel2->setText(queryEmpty ? empty : QString());
    ui.warninglabel3->setText(pqlEmpty ? empty : QString());

    const bool games = dbType == kelbo::DbType::kelbo;
    ui.toFileLabel->setText(games ? tr("Export to PGN/KELBO file:") : tr("Export to EPD text/database file:"));
    const QString tip = games ? tr("Export to PGN/KELBO") : tr("Export to EPD text (.epd) or database (.epd.db3)");
    ui.toFileLabel->setToolTip(tip);
    ui.pathEditWidget->setToolTip(tip);
    ui.pathEditWidget->setPlaceholderText(games ? tr("Path with extension .pgn (text) or .kelbo.db3 (SQLite)")
                                                : tr("Path with extension .epd (text) or .epd.db3 (SQLite)"));
    ui.pathEditWidget->filter =
        games ? tr("All Known Files (*.zlv.db3 *.pgn *.epd);;KELBO (*.kelbo.db3);;SQLite (*.db3);;"
                   "PGN Files (*.pgn);;EPD Files (*.epd);;All files (*.*)")
              : tr("All Known Files (*.epd.db3 *.epd);;KELBO-EPD (*.epd.db3);;SQLite (*.db3);;"
                   "EPD Files (*.epd);;All files (*.*)");
    // Messages from problem are translated when they are made, so a visible one is made again in
    // the new language.
    if (isVisible()) updateUI();
}

int DbExportDlg::getExportSource() const
{
    // Tested before the checked state, because a disabled radio button stays checked: with an
    // empty main database the SQL choice may still be checked, yet the answer must be 3.
    if (!ui.firstRB->isEnabled() && !ui.sqlTabRB->isEnabled() && !ui.pqlTabRB->isEnabled()) return 3;
    if (ui.sqlTabRB->isChecked()) return 1;
    if (ui.pqlTabRB->isChecked()) return 2;
    return 0;
}

QString DbExportDlg::outPath() const
{
    return ui.pathEditWidget->getPath();
}

QString DbExportDlg::problem() const
{
    // Lower-cased for the comparisons only, so "Games.PGN" passes as .pgn while outPath keeps the
    // user's spelling.
    const QString path = outPath().toLower();
    if (path.isEmpty()) return tr("Error: file must not be empty, have extension .pgn (text) or .kelbo.db3 (SQLite)");
    const bool whole = ui.firstRB->isChecked();
    if (dbType == kelbo::DbType::kelbo) {
        if (!path.endsWith(".pgn") && !path.endsWith(".kelbo.db3"))
            return tr("Error: file must have extension .pgn (text) or .kelbo.db3 (SQLite)");
        // Refused only for the whole of a database on disk. The same extension is accepted for the
        // records of a tab, or for a database held in memory, which has no file to copy.
        if (whole && path.endsWith(".kelbo.db3") && !inMemory)
            return tr("Error: whole database is an KELBO file in the hard disk already, just copy it. Instead, you "
                      "may export to PGN file (use extension .pgn)");
    } else if (dbType == kelbo::DbType::epdDb) {
        if (!path.endsWith(".epd") && !path.endsWith(".epd.db3"))
            return tr("Error: file must have extension .epd (text) or .epd.db3 (SQLite)");
        if (whole && path.endsWith(".epd.db3") && !inMemory)
            return tr("Error: whole database is an epd.db3 file in the hard disk already, just copy it. Instead, you "
                      "may export to EPD file (use extension .epd)");
    }
    return QString();
}

void DbExportDlg::updateUI()
{
    QPushButton* ok = ui.buttonBox->button(QDialogButtonBox::Ok);
    // With nothing to export the path does not matter, so OK is disabled and no path error is
    // shown.
    if (getExportSource() == 3) {
        ok->setEnabled(false);
        UiLib::showMsg(ui.infoLabel, QString(), MsgType::error);
        return;
    }
    const QString message = problem();
    // OK follows the real result even when the message is held back: a fresh dialog with an empty
    // path has OK disabled and no error text. Once the path field has been left, pathUsed stays
    // true and an empty path is reported too.
    ok->setEnabled(message.isEmpty());
    // An empty field is judged only once the user has used it.
    const bool judged = pathUsed || !outPath().isEmpty();
    UiLib::showMsg(ui.infoLabel, judged ? message : QString(), MsgType::error);
}
