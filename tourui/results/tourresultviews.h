#pragma once
// The views of the result tables (with a title for the HTML export) and the
// text report (zoom and save to a text file).
#include <QPlainTextEdit>

#include "panels/tableview/exporttableview.h"

class TourResultTableView : public ExportTableView {
    Q_OBJECT
public:
    explicit TourResultTableView(QWidget* parent = nullptr);

    QString topHtmlBody() const override;
    QString cell2Text(QAbstractItemModel* model, int row, int column, bool html) const override;

    bool crossTable = false;
    QString title;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class TourResultPlainText : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TourResultPlainText(QWidget* parent = nullptr);

    void zoom(bool in);
    // Null shows the box; tests read the texts.
    static std::function<void(const QString& text, const QString& informative)> warning;

public slots:
    void saveToFile(const QString& path);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
