/*
 * Lets the user tick tags in a table and hands the result back as a list of names. The constructor
 * turns the given field text into ticks in a TagSelectorModel, the three buttons change ticks in
 * that model, and getSelectedList() reads them from it. The caller therefore has to ask for the
 * list while the dialog object still exists, usually right after exec().
 */
#include "prefs/database/dbtagselectordlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "gamedb/pararecord.h"
#include "prefs/database/tagselectormodel.h"
#include "uikit/lib/formrows.h"

DbTagSelectorDlg::DbTagSelectorDlg(const QString& fieldsText, QWidget* parent) : MyDialog(parent, QString())
{
    buildForm();
    // Created without a parent, so the destructor has to delete it; a view does not take ownership
    // of its model.
    tagModel = new TagSelectorModel(nullptr);
    tagModel->selectByList(kelbo::ParaRecord::fields2List(fieldsText));
    ui.tableView->setModel(tagModel);
    // Needs the model in place, because the widths are measured from its contents.
    ui.tableView->resizeColumnToContents(0);
    ui.tableView->resizeColumnToContents(1);
    languageChange();
    connect(ui.clearBtn, &QPushButton::clicked, this, &DbTagSelectorDlg::on_clearBtn_clicked);
    connect(ui.selectAllBtn, &QPushButton::clicked, this, &DbTagSelectorDlg::on_selectAllBtn_clicked);
    connect(ui.defaultBtn, &QPushButton::clicked, this, &DbTagSelectorDlg::on_defaultBtn_clicked);
}

void DbTagSelectorDlg::buildForm()
{
    resize(650, 507);
    auto verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName("verticalLayout");

    auto top = new QHBoxLayout;
    top->setObjectName("horizontalLayout_2");
    ui.label = new QLabel(this);
    ui.label->setObjectName("label");
    QFont italic = ui.label->font();
    italic.setItalic(true);
    ui.label->setFont(italic);
    ui.label->setMargin(0);
    ui.label->setIndent(12);
    top->addWidget(ui.label);
    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Close);
    top->addWidget(ui.buttonBox);
    verticalLayout->addLayout(top);

    ui.tableView = new QTableView(this);
    ui.tableView->setObjectName("tableView");
    ui.tableView->setAlternatingRowColors(true);
    // Highlighting a row is separate from ticking it: the result comes from the model, not from
    // the view's selection.
    ui.tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    verticalLayout->addWidget(ui.tableView);

    auto bottom = new QHBoxLayout;
    bottom->setObjectName("horizontalLayout");
    ui.clearBtn = new QPushButton(this);
    ui.clearBtn->setObjectName("clearBtn");
    ui.selectAllBtn = new QPushButton(this);
    ui.selectAllBtn->setObjectName("selectAllBtn");
    ui.defaultBtn = new QPushButton(this);
    ui.defaultBtn->setObjectName("defaultBtn");
    for (QPushButton* b : {ui.clearBtn, ui.selectAllBtn, ui.defaultBtn}) {
        // Push buttons in a dialog are auto-default otherwise, and pressing Enter could then
        // change all ticks at once.
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    bottom->addStretch();
    verticalLayout->addLayout(bottom);
}

void DbTagSelectorDlg::languageChange()
{
    setWindowTitle(tr("PGN tags/fields"));
    ui.label->setText(tr("PGN tags/fields:\n- Case sensitive\n- FEN will be auto added\n- Contents of red fields "
                         "can't be filled (let empty) by the program"));
    ui.clearBtn->setText(tr("Clear"));
    ui.selectAllBtn->setText(tr("Select all"));
    ui.defaultBtn->setText(tr("Default"));
    // Makes the view ask for the column titles again, as they may be translated too. The test
    // allows a call before the model has been created.
    if (tagModel) emit tagModel->headerDataChanged(Qt::Horizontal, 0, tagModel->columnCount() - 1);
}

DbTagSelectorDlg::~DbTagSelectorDlg()
{
    // The view is a child widget and is destroyed only after this body, so it is detached before
    // its model goes.
    ui.tableView->setModel(nullptr);
    delete tagModel;
}

QStringList DbTagSelectorDlg::getSelectedList() const
{
    return tagModel->getSelectedStringList();
}

void DbTagSelectorDlg::on_clearBtn_clicked(bool)
{
    tagModel->selectAll(false);
}

void DbTagSelectorDlg::on_selectAllBtn_clicked(bool)
{
    tagModel->selectAll(true);
}

// Goes by the library's list of known tags, which is a different source from the defaultFields()
// text used by the reset button of the option widget.
void DbTagSelectorDlg::on_defaultBtn_clicked(bool)
{
    tagModel->selectByList(kelbo::knownPgnTagVec);
}
