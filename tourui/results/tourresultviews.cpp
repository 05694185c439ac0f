/*
 * Exports the statistics tables and shows the text report. The table view turns cells into HTML or
 * plain text, with a mark on the cross table's diagonal, and builds its context menu afresh for
 * each request. The delegate remembers the sizes of plain cells, so a repeated text is measured
 * once until the cache is cleared. The report's editor keeps its font size in the shared settings,
 * so zooming changes the stored value, and a failed save is reported by the kind of file error.
 */
#include "tourui/results/tourresultviews.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTextStream>

#include <memory>

#include "uikit/lib/prompts.h"
#include "uikit/paths/filedialogstart.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/mymenu.h"

TourResultTableView::TourResultTableView(QWidget* parent) : ExportTableView(parent) {}

QSize CachedSizeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Cells with an icon or a check box, and cells that give their own size,
    // are measured as usual.
    const QStyleOptionViewItem::ViewItemFeatures plain =
        QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::Alternate | QStyleOptionViewItem::WrapText;
    // OR-ing with the plain flags changes nothing when the cell has no others. An icon or a check
    // box sets a further bit, the comparison fails and the cache is bypassed.
    if ((opt.features | plain) != plain || index.data(Qt::SizeHintRole).isValid())
        return QStyledItemDelegate::sizeHint(option, index);
    // Wrapped text is measured against the cell's width, when it has one.
    const bool wrap = opt.features.testFlag(QStyleOptionViewItem::WrapText);
    // A wrapped cell measured at width 80 and again at 120 gets two entries, since its height may
    // differ; -1 means no wrapping or no known width.
    const int width = wrap && opt.rect.isValid() ? opt.rect.width() : -1;
    const Key key{opt.text, opt.font, static_cast<int>(opt.features), width,
                  static_cast<int>(opt.decorationPosition)};
    auto it = sizes.constFind(key);
    if (it != sizes.constEnd()) return *it;
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    sizes.insert(key, size);
    return size;
}

QString TourResultTableView::topHtmlBody() const
{
    return "<h1>" + title.toHtmlEscaped() + "</h1>";
}

QString TourResultTableView::cell2Text(QAbstractItemModel* m, int row, int column, bool html) const
{
    const QString text = m->data(m->index(row, column), Qt::DisplayRole).toString();
    // The diagonal, where a player would meet himself: with 10 rows and 16 columns the difference
    // is 6, so row 2 has it in column 8.
    if (crossTable && text.isEmpty() && column - row == m->columnCount() - m->rowCount())
        return html ? QString("<td style='background-color:#DDDDDD;'></td>") : QString("x");
    if (html) return QString("<td%1>%2</td>").arg(column == 0 ? " style='text-align:left;'" : "", text.toHtmlEscaped());
    return QString(text).remove(',');
}

void TourResultTableView::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<MyMenu> menu(new MyMenu(this));
    addMenuItems(menu.get());
    menu->exec(event->globalPos());
}


TourResultPlainText::TourResultPlainText(QWidget* parent) : QPlainTextEdit(parent)
{
    QFont f = font();
    f.setPointSize(Settings::instance ? Settings::instance->tour_plainTextFontSize : 12);
    setFont(f);
}

void TourResultPlainText::zoom(bool in)
{
    if (!Settings::instance) return;
    // A reference, so the step below changes the setting itself. Zooming out from 6 still gives 5
    // and then stops; zooming in has no limit here.
    int& size = Settings::instance->tour_plainTextFontSize;
    if (!in && size < 6) return;
    size += in ? 1 : -1;
    Settings::instance->save();
    QFont f = font();
    f.setPointSize(size);
    setFont(f);
}

void TourResultPlainText::contextMenuEvent(QContextMenuEvent* event)
{
    // The caller owns the standard menu. exec() blocks until it closes, so deleting it on return
    // is early enough.
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    menu->addSeparator();
    menu->addAction(tr("Save..."), this, [this]() {
        prompts::chooser(this, prompts::Pick::saveFile, tr("Save Text"), fileDialogStart(),
                         tr("Text Files (*.txt);;All Files (*.*)"), [this](const QString& path) {
                             rememberFileDialogChoice(path);
                             saveToFile(path);
                         });
    });
    menu->addSeparator();
    menu->addAction(tr("Zoom In"), this, [this]() { zoom(true); });
    menu->addAction(tr("Zoom Out"), this, [this]() { zoom(false); });
    menu->exec(event->globalPos());
}

void TourResultPlainText::saveToFile(const QString& path)
{
    if (path.isEmpty()) return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
        QTextStream out(&file);
        out << document()->toPlainText();
        return;
    }
    // Reached only when open() failed; the message names the file without its folder.
    const QString name = QFileInfo(path).fileName();
    QString text, informative;
    switch (file.error()) {
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
        text = tr("Error or insufficient privileges: The text could not be saved to file \"%1\".").arg(name);
        informative = tr("Fix permissions / redo or try to save to other file.");
        break;
    case QFileDevice::TimeOutError:
        text = tr("Time out: The text could not be saved to file \"%1\"").arg(name);
        informative = tr("Redo or try to save to other file.");
        break;
    default:
        text = tr("The file \"%1\" could not be saved.").arg(name);
        informative = file.errorString();
        break;
    }
    prompts::warning(this, QString(), text, informative);
}
