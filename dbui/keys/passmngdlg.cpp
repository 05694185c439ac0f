#include "dbui/keys/passmngdlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

#include "dbui/keys/passmngtablemodel.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

namespace {

// The key being edited stays masked while the keys are hidden.
class KeyEditDelegate : public QStyledItemDelegate {
public:
    KeyEditDelegate(const PassMngTableModel* model, QObject* parent)
        : QStyledItemDelegate(parent), model(model)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && index.column() == 1 && !model->showKeys()) {
            line->setEchoMode(QLineEdit::Password);
        }
        return editor;
    }

private:
    const PassMngTableModel* model;
};

}  // namespace

PassMngDlg::PassMngDlg(QWidget* parent) : QDialog(parent), model(new PassMngTableModel(nullptr))
{
    setObjectName("PassMngDlg");
    buildForm();
    ui.tableView->setModel(model);
    ui.tableView->setItemDelegate(new KeyEditDelegate(model, ui.tableView));
    ui.tableView->setColumnWidth(0, 300);
    connect(ui.delBtn, &QToolButton::clicked, this, &PassMngDlg::on_delBtn_clicked);
    connect(ui.showKeysCheckBox, &QCheckBox::toggled, model, &PassMngTableModel::setShowKeys);
    languageChange();
}

PassMngDlg::~PassMngDlg()
{
    ui.tableView->setModel(nullptr);
    delete model;
}

void PassMngDlg::buildForm()
{
    resize(720, 400);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    ui.guideLabel = named<QLabel>(this, "guideLabel");
    QFont italic = ui.guideLabel->font();
    italic.setItalic(true);
    ui.guideLabel->setFont(italic);
    top->addWidget(ui.guideLabel);
    top->addStretch();
    ui.showKeysCheckBox = named<QCheckBox>(this, "showKeysCheckBox");
    top->addWidget(ui.showKeysCheckBox);
    ui.delBtn = named<QToolButton>(this, "delBtn");
    top->addWidget(ui.delBtn);
    layout->addLayout(top);

    ui.tableView = named<QTableView>(this, "tableView");
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableView->setSelectionMode(QAbstractItemView::MultiSelection);
    ui.tableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(ui.tableView, 1);

    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Close);
    ui.buttonBox->setCenterButtons(true);
    layout->addWidget(ui.buttonBox);
}

void PassMngDlg::languageChange()
{
    setWindowTitle(tr("Edit Encryption Keys"));
    ui.guideLabel->setText(tr("Double click to any column to edit"));
    ui.tableView->setToolTip(ui.guideLabel->text());
    ui.showKeysCheckBox->setText(tr("Show keys"));
    ui.delBtn->setText(tr("Delete"));
}

void PassMngDlg::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) languageChange();
    QDialog::changeEvent(event);
}

void PassMngDlg::on_delBtn_clicked(bool)
{
    const QModelIndexList selected = ui.tableView->selectionModel()->selectedRows();
    if (selected.isEmpty() || !Settings::instance) return;
    Settings& settings = *Settings::instance;
    const QStringList paths = settings.encryptKeyMap.keys();
    std::set<int> rows;
    for (const QModelIndex& index : selected) rows.insert(index.row());
    for (int row : rows) {
        if (row < paths.size()) settings.removeEncryptPath(paths.at(row));
    }
    settings.save();
    model->refresh();
}

void PassMngDlg::runKeyManager(QWidget* parent)
{
    PassMngDlg dlg(parent);
    prompts::runDialog(&dlg);
}
