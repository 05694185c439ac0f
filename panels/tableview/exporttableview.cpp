/*
 * Turns the model behind a table view into HTML or CSV text and writes it to a file the user
 * picks. The menu actions build the text first, through table2Html or table2CSV, and hand it to
 * save2File, which asks for the path and calls writeTextFile. Both formats read their cells
 * through the virtual cell2Text, so a subclass that overrides it changes both exports. The last
 * chosen path is kept in the settings for the next dialog.
 */
#include "panels/tableview/exporttableview.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QSettings>
#include <QTextStream>

#include "panels/tableview/widgetimage.h"
#include "uikit/lib/prompts.h"
#include "uikit/paths/filedialogstart.h"
#include "uikit/settings/settings.h"

namespace {

const char* const exportPathKey = "path/exporttable";

QString readExportPath()
{
    if (!Settings::instance || !Settings::instance->settings) return QString();
    return Settings::instance->settings->value(exportPathKey).toString();
}

void storeExportPath(const QString& path)
{
    if (!Settings::instance || !Settings::instance->settings) return;
    Settings::instance->settings->setValue(exportPathKey, path);
}

}  // namespace

ExportTableView::ExportTableView(QWidget* parent)
    : QTableView(parent)
{
}

void ExportTableView::addMenuItems(QMenu* menu)
{
    menu->addAction(tr("Save table to Image file"), this, [this]() { saveWidgetImage(this); });
    menu->addAction(tr("Save table to HTML file"), this, [this]() { save2File(true); });
    menu->addAction(tr("Save table to CSV file"), this, [this]() { save2File(false); });
    if (exportSiblings.isEmpty()) return;
    menu->addSeparator();
    menu->addAction(tr("Save all tables to HTML file"), this, [this]() {
        QString text;
        for (const ExportTableView* view : qAsConst(exportSiblings)) text += view->table2Html();
        // With the base table2Html the text is empty when no sibling has a model, and then no
        // dialog opens.
        if (!text.isEmpty()) save2File(text, true);
    });
}

void ExportTableView::save2File(bool html)
{
    save2File(html ? table2Html() : table2CSV(), html);
}

void ExportTableView::save2File(const QString& text, bool html)
{
    const QString caption = html ? tr("Save HTML File") : tr("Save CSV File");
    const QString filter = html ? tr("HTML Files (*.html)") : tr("CSV Files (*.csv)");
    const QString path = prompts::saveFile(this, caption, fileDialogStart(readExportPath()), filter);
    // Cancelling the dialog gives an empty path and leaves both the remembered path and the disk
    // untouched.
    if (path.isEmpty()) return;
    rememberFileDialogChoice(path);
    storeExportPath(path);
    writeTextFile(QFileInfo(path).absoluteFilePath(), text);
}

bool ExportTableView::writeTextFile(const QString& path, const QString& text, bool quiet)
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        // The stream buffers its output, so it must be flushed before commit; a write error then
        // shows in its status, and the && skips the commit. Without a commit QSaveFile drops its
        // temporary file and an existing target stays as it was.
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        stream << text;
        stream.flush();
        ok = stream.status() == QTextStream::Ok && file.commit();
    }
    if (!ok && !quiet) prompts::critical(this, tr("Error"), tr("Failed to save file"));
    return ok;
}

QString ExportTableView::csvField(const QString& text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    bool quote = false;
    for (const QChar c : text) {
        if (special.contains(c)) {
            quote = true;
            break;
        }
    }
    if (!quote) return text;
    // Inner quotes are doubled before the outer pair is added, or the outer ones would be doubled
    // too: a"b becomes "a""b", and 1,5 becomes "1,5".
    QString quoted = text;
    quoted.replace('"', QStringLiteral("\"\""));
    return '"' + quoted + '"';
}

QString ExportTableView::cell2Text(QAbstractItemModel* model, int row, int column, bool html) const
{
    const QString text = model->data(model->index(row, column), Qt::DisplayRole).toString();
    return html ? QStringLiteral("<td>%1</td>").arg(text.toHtmlEscaped()) : text;
}

QString ExportTableView::topHtmlBody() const
{
    return QString();
}

QString ExportTableView::table2Html() const
{
    // The body is empty only when the view has no model; a model without rows still gives a table
    // with its header row.
    const QString body = table2HtmlBody();
    return body.isEmpty() ? QString() : table2Html(body);
}

// Both values go in through one arg call, which fills the markers in a single pass, so a %1 inside
// a cell's text is kept as it stands. Chained calls would replace it.
QString ExportTableView::table2Html(const QString& body) const
{
    // The body closes its own table.
    return QStringLiteral(
               "<html>\n<head>\n <style>\n table, th, td { border: 1px solid #dddddd; }\n"
               " table { border-spacing: 0px; }\ntd { padding:3px; text-align:%1;}\n </style>\n"
               "</head>\n<body>\n%2</body>\n</html>\n")
        .arg(cellAlign.toHtmlEscaped(), body);
}

QString ExportTableView::table2HtmlBody() const
{
    QAbstractItemModel* m = model();
    if (!m) return QString();
    const int columns = m->columnCount();
    const int rows = m->rowCount();
    QString html = topHtmlBody();
    // The blank first header cell stands above the row numbers, which start at 1.
    html += QStringLiteral("<table>\n<tr>\n<th></th>");
    for (int c = 0; c < columns; c++) {
        if (isColumnHidden(c)) continue;
        const QString header = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        html += QStringLiteral("<th>%1</th>").arg(header.toHtmlEscaped());
    }
    html += QStringLiteral("</tr>\n");
    for (int r = 0; r < rows; r++) {
        html += QStringLiteral("<tr>\n<th>%1</th>").arg(r + 1);
        for (int c = 0; c < columns; c++) {
            if (!isColumnHidden(c)) html += cell2Text(m, r, c, true);
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n");
    return html;
}

QString ExportTableView::table2CSV() const
{
    QAbstractItemModel* m = model();
    if (!m) return QString();
    const int columns = m->columnCount();
    const int rows = m->rowCount();
    QStringList fields;
    for (int c = 0; c < columns; c++) {
        // Headers and cells are quoted alike. Hidden columns are included here, while the HTML
        // table leaves them out, and there is no row number column.
        fields << csvField(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    // Records end with CRLF, as RFC 4180 asks.
    QString csv = fields.join(',') + QStringLiteral("\r\n");
    for (int r = 0; r < rows; r++) {
        fields.clear();
        for (int c = 0; c < columns; c++) fields << csvField(cell2Text(m, r, c, false));
        csv += fields.join(',') + QStringLiteral("\r\n");
    }
    return csv;
}
