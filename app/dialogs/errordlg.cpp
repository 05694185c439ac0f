/*
 * Shows the global error list as a read-only table with a message count below it. The dialog owns
 * both the view and the model, while the records stay in quorvel::errorMng, which the model asks
 * again each time the view wants a size or a cell. A language change passes through changeEvent to
 * languageChange, which sets the title and makes the view fetch its headers anew.
 */
#include "app/dialogs/errordlg.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include "game/errors/errormanager.h"

ErrorTableModel::ErrorTableModel(QObject* parent)
    : MyAbstractTableModel(parent)
{
}

int ErrorTableModel::rowCount(const QModelIndex&) const
{
    return quorvel::errorMng.size();
}

int ErrorTableModel::columnCount(const QModelIndex&) const
{
    // Must match the cases in data() and headerData(): time, type and message.
    return 3;
}

QVariant ErrorTableModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the list's present size, since the view may still ask for a row
    // it counted earlier.
    if (!index.isValid() || index.row() >= quorvel::errorMng.size()) return QVariant();
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole) return QVariant();
    const quorvel::ErrorRecord record = quorvel::errorMng.at(index.row());
    if (role == Qt::ForegroundRole) {
        return QColor(record.errorType == quorvel::ErrorType::info ? Qt::darkGreen : Qt::darkRed);
    }
    switch (index.column()) {
    case 0:
        return QString::fromStdString(record.timeString);
    case 1:
        return QString::fromStdString(record.getErrorTypeString());
    case 2:
        return QString::fromStdString(record.message);
    default:
        return QVariant();
    }
}

QVariant ErrorTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    switch (section) {
    case 0:
        return tr("time");
    case 1:
        return tr("type");
    case 2:
        return tr("msg");
    default:
        return QVariant();
    }
}

ErrorDlg::ErrorDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("ErrorDlg");
    buildForm();

    // Without a parent the model belongs to this dialog alone, and the destructor deletes it.
    model = new ErrorTableModel(nullptr);
    ui.tableView->setModel(model);
    ui.tableView->resizeColumnToContents(0);
    ui.tableView->resizeColumnToContents(1);
    ui.label->setText(QString("#Messages: %1").arg(quorvel::errorMng.size()));
    languageChange();
}

void ErrorDlg::buildForm()
{
    resize(400, 300);
    auto layout = new QVBoxLayout(this);
    ui.tableView = new QTableView(this);
    ui.tableView->setObjectName("tableView");
    ui.tableView->setAlternatingRowColors(true);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    ui.tableView->verticalHeader()->setVisible(false);
    ui.tableView->verticalHeader()->setHighlightSections(false);
    ui.tableView->verticalHeader()->setStretchLastSection(false);
    layout->addWidget(ui.tableView);
    ui.label = new QLabel(this);
    ui.label->setObjectName("label");
    ui.label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(ui.label);
}

void ErrorDlg::languageChange()
{
    setWindowTitle(tr("Errors & important messages"));
    // With three columns this announces sections 0 to 2. The model is still null if a language
    // change arrives before the constructor has made it.
    if (model) emit model->headerDataChanged(Qt::Horizontal, 0, model->columnCount() - 1);
}

void ErrorDlg::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) languageChange();
    QDialog::changeEvent(event);
}

ErrorDlg::~ErrorDlg()
{
    // The view is a child widget and outlives this destructor body, so it lets go of the model
    // before the model is deleted.
    ui.tableView->setModel(nullptr);
    delete model;
}
