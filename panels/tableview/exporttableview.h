#pragma once
// A table view that saves its table as a PNG picture, an HTML page or CSV
// text. Subclasses build their own context menu and call addMenuItems.
#include <QList>
#include <QString>
#include <QTableView>

class QAbstractItemModel;
class QMenu;

class ExportTableView : public QTableView {
    Q_OBJECT
public:
    explicit ExportTableView(QWidget* parent = nullptr);

    // Views whose tables "Save all tables to HTML file" gathers with this one.
    QList<ExportTableView*> exportSiblings;
    // text-align of the data cells in the HTML export.
    QString cellAlign = "right";

    QString table2HtmlBody() const;
    QString table2Html(const QString& body) const;
    void addMenuItems(QMenu* menu);

    // Writes the text to the file through a temporary file that replaces it
    // only when everything was written; false (with an error box unless
    // quiet) when the file could not be written.
    bool writeTextFile(const QString& path, const QString& text, bool quiet = false);

    // One CSV field per RFC 4180: quoted, with doubled quotes, when it holds
    // a comma, a quote or a line break.
    static QString csvField(const QString& text);

public slots:
    // The plain display text of a cell, or for html a "<td>" cell with the
    // text escaped.
    virtual QString cell2Text(QAbstractItemModel* model, int row, int column, bool html) const;
    // HTML put before the table inside the page body (already escaped).
    virtual QString topHtmlBody() const;
    virtual void save2File(bool html);
    virtual void save2File(const QString& text, bool html);
    virtual QString table2Html() const;
    virtual QString table2CSV() const;
};
