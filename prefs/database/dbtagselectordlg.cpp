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

DbTagSelectorDlg::DbTagSelectorDlg(const QString& fieldsText, QWidget* parent) : MyDialog(parent, QString())
{
    setWindowTitle(tr("PGN tags/fields"));
    resize(650, 507);
    auto verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName("verticalLayout");

    auto top = new QHBoxLayout;
    top->setObjectName("horizontalLayout_2");
    label = new QLabel(tr("PGN tags/fields:\n- Case sensitive\n- FEN will be auto added\n- Contents of red fields "
                          "can't be filled (let empty) by the program"),
                       this);
    label->setObjectName("label");
    QFont italic = label->font();
    italic.setItalic(true);
    label->setFont(italic);
    label->setMargin(0);
    label->setIndent(12);
    top->addWidget(label);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttonBox->setObjectName("buttonBox");
    top->addWidget(buttonBox);
    verticalLayout->addLayout(top);

    tableView = new QTableView(this);
    tableView->setObjectName("tableView");
    tableView->setAlternatingRowColors(true);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->horizontalHeader()->setStretchLastSection(true);
    verticalLayout->addWidget(tableView);

    auto bottom = new QHBoxLayout;
    bottom->setObjectName("horizontalLayout");
    clearBtn = new QPushButton(tr("Clear"), this);
    clearBtn->setObjectName("clearBtn");
    selectAllBtn = new QPushButton(tr("Select all"), this);
    selectAllBtn->setObjectName("selectAllBtn");
    defaultBtn = new QPushButton(tr("Default"), this);
    defaultBtn->setObjectName("defaultBtn");
    for (QPushButton* b : {clearBtn, selectAllBtn, defaultBtn}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    bottom->addStretch();
    verticalLayout->addLayout(bottom);

    tagModel = new TagSelectorModel(nullptr);
    tagModel->selectByList(kelbo::ParaRecord::fields2List(fieldsText));
    tableView->setModel(tagModel);
    tableView->resizeColumnToContents(0);
    tableView->resizeColumnToContents(1);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(clearBtn, &QPushButton::clicked, this, &DbTagSelectorDlg::on_clearBtn_clicked);
    connect(selectAllBtn, &QPushButton::clicked, this, &DbTagSelectorDlg::on_selectAllBtn_clicked);
    connect(defaultBtn, &QPushButton::clicked, this, &DbTagSelectorDlg::on_defaultBtn_clicked);
}

DbTagSelectorDlg::~DbTagSelectorDlg()
{
    tableView->setModel(nullptr);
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

void DbTagSelectorDlg::on_defaultBtn_clicked(bool)
{
    tagModel->selectByList(kelbo::knownPgnTagVec);
}
