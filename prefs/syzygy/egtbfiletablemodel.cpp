/*
 * Presents the shared tablebase registry as table cells and sorts that registry in place. data()
 * copies one record under a shared lock and formats the copy unlocked, while sort() needs the
 * exclusive lock because it moves the records. The flags word of a record decides its type text,
 * checksum text, colours and two of the sort keys. A row number is good only for the moment, since
 * a sort can put another record there.
 */
#include "prefs/syzygy/egtbfiletablemodel.h"

#include <QColor>
#include <QLocale>

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "book/syzygy/syzygytablebase.h"

const QString nameTypes[3] = {QStringLiteral("wdl"), QStringLiteral("dtm"), QStringLiteral("dtz")};

int EgtbFileTableModel::sortColumn = 0;
bool EgtbFileTableModel::sortAscending = false;

namespace {

// Masks over the WDL and DTZ status bytes.
constexpr int32_t bothPresent = 0x10001;
// Within a kind's byte, 1 means present, 2 checked and 8 failed. DTZ sits 16 bits above WDL, so
// 0x20002 holds the checked bits of both.
constexpr int32_t anyChecked = 0x20002;
constexpr int32_t anyFailed = 0x80008;
constexpr int32_t presentAndFailed = 0x90009;

// WDL and DTZ: the kinds the table shows, with their byte's shift.
constexpr int shownKinds[2] = {0, 2};

// Holds when both files are present and neither has failed, checked or not. 0x30003 is masked to
// 0x10001 and passes; 0x90001 keeps the DTZ failed bit and does not.
bool completeAndClean(int32_t status)
{
    return (status & presentAndFailed) == bothPresent;
}

}  // namespace

EgtbFileTableModel::EgtbFileTableModel(QObject* parent) : MyAbstractTableModel(parent) {}

int EgtbFileTableModel::rowCount(const QModelIndex&) const
{
    std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
    return int(Tablebase::syzygyInfoVec.size());
}

int EgtbFileTableModel::columnCount(const QModelIndex&) const
{
    return 5;
}

QString EgtbFileTableModel::typeText(int32_t status)
{
    QString text;
    for (int kind : shownKinds) {
        if (!text.isEmpty()) text += ' ';
        // A missing kind keeps its place as a question mark: status 0x1 gives "wdl ?" and 0x10001
        // gives "wdl dtz".
        text += status & (1 << (8 * kind)) ? nameTypes[kind] : QStringLiteral("?");
    }
    return text;
}

QString EgtbFileTableModel::checksumText(int32_t status)
{
    if (!(status & anyChecked)) return QString();
    if (!(status & anyFailed)) return tr("Good");
    QString text;
    for (int kind : shownKinds) {
        if (!text.isEmpty()) text += ' ';
        if (status & (8 << (8 * kind))) text += tr("failed %1").arg(nameTypes[kind]);
    }
    return text;
}

QVariant EgtbFileTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return false;
    Tablebase::SyzygyInfo info;
    {
        std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
        const size_t row = size_t(index.row());
        // rowCount() and data() lock separately, so the registry may have shrunk in between. Such
        // a row gives no data.
        if (row >= Tablebase::syzygyInfoVec.size()) return QVariant();
        info = Tablebase::syzygyInfoVec[row];
    }
    const int32_t status = info.flags;
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case 0: return QString::fromStdString(info.name);
        // Every character of the name but the separator is a man: KQvK has four characters and
        // three men.
        case 1: return int(info.name.size()) - 1;
        case 2: return typeText(status);
        case 3: return QLocale(QLocale::English).toString(qlonglong(info.size));
        default: return checksumText(status);
        }
    case Qt::StatusTipRole:
        return checksumText(status);
    case Qt::TextAlignmentRole:
        if (column == 1 || column == 3) return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    case Qt::BackgroundRole:
        if (completeAndClean(status)) return QVariant();
        // Bright red marks a failed file; dark red means that none failed but at least one is
        // missing.
        return status & anyFailed ? QColor(Qt::red) : QColor(128, 0, 0);
    case Qt::ForegroundRole:
        if (!completeAndClean(status)) return QColor(Qt::white);
        if (column == 4 && (status & anyChecked)) return QColor(Qt::darkGreen);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant EgtbFileTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QStringLiteral("%1").arg(section + 1);
    switch (section) {
    case 0: return tr("Name");
    case 1: return tr("Men");
    case 2: return tr("Type");
    case 3: return tr("Size");
    case 4: return tr("Checksum");
    default: return QVariant();
    }
}

void EgtbFileTableModel::sort(int column, bool ascending)
{
    if (column > 4) return;
    sortColumn = column;
    sortAscending = ascending;
    sort();
}

// Sends no model signal itself, so the caller has to refresh the model afterwards, as the dialog
// does.
void EgtbFileTableModel::sort()
{
    using Info = Tablebase::SyzygyInfo;
    const int column = sortColumn;
    // The column's own key first; ties go by name length, then by name
    // (the Name column by the name alone).
    auto first = [column](const Info& r) -> uint64_t {
        switch (column) {
        // Compares only the present bits, so a table with DTZ alone (0x10000) ranks above one with
        // WDL alone (0x1).
        case 2: return uint32_t(r.flags & 0x10101);
        case 3: return uint64_t(r.size);
        // The present bits are masked out here, so that missing files do not affect the checksum
        // order.
        case 4: return uint32_t(r.flags & 0xFEFEFE);
        // Name and Men have no key of their own and are ordered by the tie rules alone.
        default: return 0;
        }
    };
    auto less = [column, &first](const Info& a, const Info& b) {
        const uint64_t fa = first(a), fb = first(b);
        if (fa != fb) return fa < fb;
        if (column != 0 && a.name.size() != b.name.size()) return a.name.size() < b.name.size();
        return a.name < b.name;
    };
    const bool ascending = sortAscending;
    std::unique_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
    // Descending order swaps the arguments. Negating less instead would put equal records before
    // each other, which std::sort does not allow.
    std::sort(Tablebase::syzygyInfoVec.begin(), Tablebase::syzygyInfoVec.end(),
              [&less, ascending](const Info& a, const Info& b) { return ascending ? less(a, b) : less(b, a); });
}
