/*
 * Edits the main game's PGN tags in a table, working on a copy that goes back to the game on OK.
 * The model and the tag column's delegate both point at that copy, workingTags, so they and the
 * dialog see the same rows. Edits, additions and deletions end in checkError(), which blocks OK
 * while a tag occurs twice. Without a main game the table starts empty and OK just closes the
 * dialog.
 */
#include "dialogs/tags/edittagdlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/dialogs/windowservices.h"
#include "dialogs/tags/edittagmodel.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"

EditTagDlg::EditTagDlg(QWidget* parent) : MyDialog(parent, QStringLiteral("EditTagDlg"))
{
    buildForm();
    // Both get the address of the member, so later assignments to workingTags reach them without a
    // new pointer. A change made from outside the model must stand between its begin and end reset
    // calls, or an attached view would keep rows that no longer exist.
    delegate = new EditPgnTagDelegate(&workingTags, nullptr);
    model = new EditPgnTagTableModel(&workingTags, nullptr);
    if (const quorvel::Game* game = WindowServices::currentMainGame()) {
        model->doBeginResetModel();
        workingTags = game->getPgnTagValues();
        model->doEndResetModel();
    }
    ui.tableView->setModel(model);
    ui.tableView->setItemDelegateForColumn(0, delegate);
    ui.tableView->setColumnWidth(0, 120);

    connect(delegate, &EditPgnTagDelegate::signalDataChanged, this, &EditTagDlg::checkError);
    // Also a tag or value typed into the model, an added row.
    connect(model, &EditPgnTagTableModel::signalDataChanged, this, &EditTagDlg::checkError);
    connect(ui.addBtn, &QToolButton::clicked, this, &EditTagDlg::on_addBtn_clicked);
    connect(ui.delBtn, &QToolButton::clicked, this, &EditTagDlg::on_delBtn_clicked);
    languageChange();
    checkError();
}

EditTagDlg::~EditTagDlg()
{
    // The view lets go of both before they are deleted.
    ui.tableView->setItemDelegateForColumn(0, nullptr);
    ui.tableView->setModel(nullptr);
    // Created without a parent, so nothing else deletes them. They go before workingTags, which
    // they point at and which lives until this destructor's body has ended.
    delete delegate;
    delete model;
}

void EditTagDlg::buildForm()
{
    resize(576, 577);
    auto layout = new QVBoxLayout(this);
    auto topRow = new QHBoxLayout;
    ui.infoLabel = named<QLabel>(this, "infoLabel");
    ui.addBtn = named<QToolButton>(this, "addBtn");
    ui.addBtn->setIcon(IconLookup::icon(":/plus@2x.png"));
    ui.delBtn = named<QToolButton>(this, "delBtn");
    ui.delBtn->setIcon(IconLookup::icon(":/minus.png"));
    topRow->addWidget(ui.infoLabel, 1);
    topRow->addWidget(ui.addBtn);
    topRow->addWidget(ui.delBtn);
    layout->addLayout(topRow);

    ui.tableView = named<QTableView>(this, "tableView");
    ui.tableView->setAlternatingRowColors(true);
    ui.tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(ui.tableView, 1);

    ui.errorLabel = named<QLabel>(this, "errorLabel");
    ui.errorLabel->hide();
    layout->addWidget(ui.errorLabel);
    ui.guideLabel = named<QLabel>(this, "guideLabel");
    QFont italic = ui.guideLabel->font();
    italic.setItalic(true);
    ui.guideLabel->setFont(italic);
    ui.guideLabel->setWordWrap(true);
    layout->addWidget(ui.guideLabel);
    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ui.buttonBox->setCenterButtons(true);
    layout->addWidget(ui.buttonBox);
}

void EditTagDlg::languageChange()
{
    setWindowTitle(tr("Edit PGN tags"));
    ui.tableView->setToolTip(tr("Double click to edit"));
    ui.guideLabel->setText(tr("Changes in gray tags may not be affected since being auto updated by the app"));
}

// Also run once by the constructor, because the game's own tags may already hold a double. With
// two Event rows OK is disabled; renaming or deleting one enables it again. An edit in one row can
// make or end a double with another, so the refresh covers the whole table.
void EditTagDlg::checkError()
{
    const bool twice = model->verifyData();
    // The PGN writer keeps one value per tag: a double would lose the other.
    UiLib::showMsg(ui.errorLabel, twice ? QStringLiteral("Error: double tags") : QString(), MsgType::error);
    if (QPushButton* ok = ui.buttonBox->button(QDialogButtonBox::Ok)) ok->setEnabled(!twice);
    model->refresh(0, model->rowCount() - 1);
}

void EditTagDlg::on_addBtn_clicked(bool)
{
    const int before = model->rowCount();
    model->addNewTag();
    // The model may add nothing, and then there is no row to open. Otherwise the new row is the
    // last: with 5 rows before, its index is 5.
    if (model->rowCount() == before) return;
    // The new row's tag is only a proposal: its list opens for the user's pick.
    const QModelIndex name = model->index(before, 0);
    ui.tableView->setCurrentIndex(name);
    ui.tableView->edit(name);
}

void EditTagDlg::on_delBtn_clicked(bool)
{
    const QModelIndexList selected = ui.tableView->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return;
    const int row = selected.first().row();
    if (row < 0 || row >= static_cast<int>(workingTags.size())) return;
    // The row is erased directly in the shared list, so the model has to announce a reset around
    // it; the row number is not valid afterwards.
    model->doBeginResetModel();
    workingTags.erase(workingTags.begin() + row);
    model->doEndResetModel();
    checkError();
}

void EditTagDlg::accept()
{
    // The disabled OK button is not the only way to reach accept(), so doubles are tested again;
    // returning here keeps the dialog open with the edits intact.
    if (model->verifyData()) return;
    if (quorvel::Game* game = WindowServices::currentMainGame()) game->setPgnTagValues(workingTags);
    QDialog::accept();
}
