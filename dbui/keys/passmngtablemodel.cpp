#include "dbui/keys/passmngtablemodel.h"

#include "uikit/jobs/guithread.h"
#include "uikit/settings/settings.h"

const QString PassMngTableModel::keyMask = QString(8, QChar(0x2022));

namespace {

QStringList storedPaths()
{
    return Settings::instance ? Settings::instance->encryptKeyMap.keys() : QStringList();
}

}  // namespace

PassMngTableModel::PassMngTableModel(QObject* parent) : MyAbstractTableModel(parent) {}

int PassMngTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !Settings::instance) return 0;
    return Settings::instance->encryptKeyMap.size();
}

int PassMngTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

Qt::ItemFlags PassMngTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

QVariant PassMngTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    const QStringList paths = storedPaths();
    if (index.row() >= paths.size()) return QVariant();
    const QString& path = paths.at(index.row());
    switch (index.column()) {
    case 0:
        return path;
    case 1: {
        const QString key = Settings::instance->getEncryptKey(path);
        if (role == Qt::DisplayRole && !keysShown && !key.isEmpty()) return keyMask;
        return key;
    }
    default:
        return QVariant();
    }
}

QVariant PassMngTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QString("%1").arg(section + 1);
    switch (section) {
    case 0:
        return tr("Path");
    case 1:
        return tr("Encryption key");
    default:
        return QVariant();
    }
}

bool PassMngTableModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid() || index.column() > 1 || !Settings::instance) return false;
    Settings& settings = *Settings::instance;
    const QStringList paths = storedPaths();
    if (index.row() >= paths.size()) return false;
    const QString& path = paths.at(index.row());
    const QString text = value.toString();
    if (index.column() == 1) {
        settings.storeEncryptKey(path, text);
        emit QAbstractItemModel::dataChanged(index, index);
    } else {
        // A path needs a name in the credential store.
        if (text.isEmpty()) return false;
        const QString key = settings.getEncryptKey(path);
        settings.removeEncryptPath(path);
        settings.storeEncryptKey(text, key);
        // Rows move or merge: the view reads the table again once the
        // editor that made this edit has closed.
        postToGui(this, [this] { refresh(); });
    }
    emit dataChanged();
    return true;
}

void PassMngTableModel::setShowKeys(bool show)
{
    if (show == keysShown) return;
    keysShown = show;
    if (rowCount() > 0) emit QAbstractItemModel::dataChanged(index(0, 1), index(rowCount() - 1, 1));
}
