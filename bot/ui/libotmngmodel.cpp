/*
 * Presents the bot manager's list as an editable table and supplies the editors for its engine and
 * token cells. Row numbers are positions in libotMng.bots, looked up again on each call. An edit
 * goes from the delegate to setData, which changes the bot, saves the list, tells the view and
 * then broadcasts botStateChanged so that other parts can follow. Columns 0, 4 and 5 have no text
 * here, because the bots widget places buttons over them.
 */
#include "bot/ui/libotmngmodel.h"

#include <QColor>
#include <QComboBox>
#include <QLineEdit>

#include "bot/core/libotmng.h"
#include "core/base/enums.h"
#include "engine/configs/configmng.h"
#include "uikit/events/customeventmng.h"

namespace {

// Alpha 120 of 255 lets the alternating row colour show through; the red below is opaque and
// stands out as a missing value.
const QColor lightYellow(244, 244, 200, 120);
const QColor lightRed(255, 200, 200);

LiBot* botAt(int row)
{
    // Returns null for a row outside the list, so a stale index left from before a deletion gives
    // an empty cell or a refused edit instead of a bad access.
    return row >= 0 && row < libotMng.bots.size() ? libotMng.bots.at(row) : nullptr;
}

}  // namespace

QModelIndex LibotMngModel::index(int row, int column, const QModelIndex& parent) const
{
    // The 9 has to agree with columnCount, the headers array and the column numbers used in data,
    // flags, setData and the delegate.
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= 9) return QModelIndex();
    return createIndex(row, column);
}

int LibotMngModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : libotMng.bots.size();
}

int LibotMngModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 9;
}

QVariant LibotMngModel::data(const QModelIndex& index, int role) const
{
    const LiBot* bot = botAt(index.row());
    if (!bot) return QVariant();
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (c) {
        case 1: return bot->name;
        // The token itself is never shown.
        case 2: return bot->token.isEmpty() ? QString() : tr("OK");
        case 3: return bot->engineName;
        case 7: return bot->gameCnt;
        case 8:
            // The game count replaces the state text only for a ready bot: with two games it reads
            // "Playing: 2". In any other state the state text wins, even if games are still
            // running.
            if (bot->state == LibotState::ready && bot->playingGameCnt() > 0) {
                return tr("Playing: %1").arg(bot->playingGameCnt());
            }
            return bot->stateString();
        default: return QVariant();
        }
    case Qt::BackgroundRole:
        switch (c) {
        case 0: return lightYellow;
        case 1: return bot->name.isEmpty() ? lightRed : lightYellow;
        case 2: return bot->token.isEmpty() ? lightRed : lightYellow;
        case 3: return bot->engineName.isEmpty() ? lightRed : lightYellow;
        case 8: return bot->isLoggedIn() ? QVariant(QColor(Qt::darkGreen)) : QVariant();
        default: return QVariant();
        }
    case Qt::ForegroundRole:
        if (c == 2 && !bot->token.isEmpty()) return QColor(Qt::darkGreen);
        // White text goes with the dark green background that BackgroundRole gives this cell under
        // the same condition; change both together to keep it readable.
        if (c == 8 && bot->isLoggedIn()) return QColor(Qt::white);
        return QVariant();
    case Qt::CheckStateRole:
        // An invalid value means no check box, so the other columns show none.
        return c == 6 ? QVariant(bot->chatMode ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::TextAlignmentRole:
        return c == 1 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    default:
        return QVariant();
    }
}

QVariant LibotMngModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    static const char* const headers[9] = {QT_TR_NOOP("Login/out"), QT_TR_NOOP("Name"),    QT_TR_NOOP("Token"),
                                           QT_TR_NOOP("Engine"),    QT_TR_NOOP("Timer"),   QT_TR_NOOP("Challenge"),
                                           QT_TR_NOOP("Chat"),      QT_TR_NOOP("#played"), QT_TR_NOOP("Status")};
    return section >= 0 && section < 9 ? tr(headers[section]) : QVariant();
}

Qt::ItemFlags LibotMngModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Name, token and engine open an editor; chat in column 6 is a check box toggled in place and
    // needs no editor.
    if (index.column() >= 1 && index.column() <= 3) f |= Qt::ItemIsEditable;
    if (index.column() == 6) f |= Qt::ItemIsUserCheckable;
    return f;
}

bool LibotMngModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    LiBot* bot = botAt(index.row());
    if (!bot) return false;
    const int c = index.column();
    bool changed = false;
    if (role == Qt::EditRole) {
        // Trimmed before the comparison, so entering " abc " for a bot named "abc" counts as no
        // change and saves nothing.
        const QString text = value.toString().trimmed();
        if (c == 1 && text != bot->name) {
            bot->name = text;
            changed = true;
        } else if (c == 2 && !text.isEmpty() && text != bot->token) {
            // Straight to the credential store; a running session keeps its token.
            if (!bot->isLoggedIn()) {
                bot->setToken(text);
                changed = true;
            }
        } else if (c == 3 && text != bot->engineName) {
            bot->engineName = text;
            changed = true;
        }
    } else if (role == Qt::CheckStateRole && c == 6) {
        bot->chatMode = value.toInt() == Qt::Checked;
        changed = true;
    }
    // Unchanged, refused and unsupported edits stop here, so they cause neither a save nor an
    // event.
    if (!changed) return false;
    // Saved before anyone is told, so listeners react to a state that has already been handed to
    // storage.
    libotMng.saveToJsonFile(true);
    emit dataChanged(index, index);
    CustomEventMng::doEmitCustomEvent(CustomEventType::botStateChanged, 0);
    return true;
}

void LibotMngModel::sort(int column, Qt::SortOrder order)
{
    // Rows are positions in the manager's list, so the order is changed there and not in a copy.
    // The reset is needed because the same row number may now mean another bot.
    libotMng.sort(column, order);
    refresh();
}

void LibotMngModel::refresh()
{
    beginResetModel();
    endResetModel();
}

QWidget* LibotMngDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    // The engine is chosen from the configured names instead of typed, so the box is not editable.
    if (index.column() == 3) {
        auto* box = new QComboBox(parent);
        box->setObjectName("engineComboBox");
        for (const std::string& n : quorvel::configMng.nameList(static_cast<quorvel::ChessVariant>(5))) {
            box->addItem(QString::fromStdString(n));
        }
        return box;
    }
    if (index.column() == 2) {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName("tokenEdit");
        // Masks the token while it is typed.
        edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

// The base version would copy the EditRole text into the editor. For a stored token that text is
// "OK", which could then be committed as if it were the new token, so column 2 has to return
// before the base call.
void LibotMngDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor); box && index.column() == 3) {
        // In a box that is not editable this selects the entry with the same text; if there is
        // none, the current entry stays.
        box->setCurrentText(index.data(Qt::EditRole).toString());
        return;
    }
    // The token editor starts empty: the stored token is never shown.
    if (index.column() == 2) return;
    QStyledItemDelegate::setEditorData(editor, index);
}

void LibotMngDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor); box && index.column() == 3) {
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && index.column() == 2) {
        // An editor opened and left empty means the token stays as it was; setData refuses an
        // empty token as well.
        if (!edit->text().isEmpty()) model->setData(index, edit->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
