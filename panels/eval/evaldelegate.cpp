/*
 * Draws the PV column as HTML over the normal cell painting and leaves other columns to the base
 * class. htmlText builds the markup for a row, setupDoc loads it with the delegate's font, and
 * paint and sizeHint both lay it out through setupDoc so that they agree on the content.
 */
#include "panels/eval/evaldelegate.h"

#include <QPainter>
#include <QTextDocument>

#include "panels/eval/evaltablemodel.h"
#include "panels/eval/evaltablerecord.h"
#include "uikit/settings/settings.h"

EvalDelegate::EvalDelegate(EvalTableRecord* record, QObject* parent)
    : QStyledItemDelegate(parent)
    , tableRecord(record)
{
}

QString EvalDelegate::htmlText(int row) const
{
    if (!tableRecord) return QString();
    const quorvel::EngineScore line = tableRecord->lineAt(row);
    const bool figurine = Settings::instance && Settings::instance->graphicNotation;
    const bool stats = !line.lcStats.fields.empty() && line.lcStats.id == line.id;
    // An empty result means the base class draws the model's plain text. This test must match
    // EvalTableModel::delegatePaintsPv; if they differ, the PV is drawn twice or not at all.
    if (!figurine && !stats) return QString();

    EvalTableModel texts(tableRecord);
    QString html = texts.pvText(line).toHtmlEscaped();
    std::vector<std::string> names;
    {
        // The names are copied under the lock, which is then released before the markup is built.
        std::lock_guard<std::mutex> lock(tableRecord->mutex);
        names = tableRecord->record.lc0FieldNames;
    }
    QStringList fields;
    for (const std::string& name : names) {
        auto it = line.lcStats.fields.find(name);
        // Fields follow the order of the name list, and a name this line has no value for is
        // skipped. Names N and Q with values 12 and 0.3 give "[N: 12, Q: 0.3]".
        if (it == line.lcStats.fields.end()) continue;
        fields << QStringLiteral("%1: %2").arg(QString::fromStdString(name).toHtmlEscaped(),
                                               QString::fromStdString(it->second).toHtmlEscaped());
    }
    if (!fields.isEmpty()) {
        const bool dark = Settings::instance && Settings::instance->theme_gen_dark;
        html += dark ? "<br/><font color=\"#4444ff\">[" : "<br/><font color=\"#0000aa\">[";
        html += fields.join(", ") + "]</font>";
    }
    return html;
}

void EvalDelegate::setupDoc(QTextDocument& document, const QModelIndex& index) const
{
    document.setDefaultFont(font);
    document.setHtml(htmlText(index.row()));
}

void EvalDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base class paints first, so background and selection lie under the rich text.
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.isValid() || index.column() != EvalTableModel::pvColumn || !index.model()) return;
    QTextDocument document;
    setupDoc(document, index);
    document.setTextWidth(option.rect.width());
    painter->save();
    // drawContents paints from the origin, so the painter is moved to the cell; save and restore
    // keep that shift from affecting later cells.
    painter->translate(option.rect.topLeft());
    document.drawContents(painter);
    painter->restore();
}

QSize EvalDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid() || index.column() != EvalTableModel::pvColumn || !index.model()) {
        return QStyledItemDelegate::sizeHint(option, index);
    }
    QTextDocument document;
    setupDoc(document, index);
    // The width must be set before the size is read, so that the height includes wrapped lines.
    document.setTextWidth(option.rect.width());
    return QSize(static_cast<int>(document.idealWidth()), static_cast<int>(document.size().height()));
}
