#pragma once
// The views of the result tables (with a title for the HTML export) and the
// text report (zoom and save to a text file).
#include <QFont>
#include <QHash>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>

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

// Plain cells whose size the style measures once per text and look: a
// cross table of a hundred players repeats a few score texts ten thousand
// times, and sizing it to contents measured each one.
class CachedSizeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CachedSizeDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void clearCache() { sizes.clear(); }

    // What the style's measure of a plain cell depends on.
    struct Key {
        QString text;
        QFont font;
        int features = 0;
        int width = -1;   // of a wrapped cell with a known width
        int decorationPosition = 0;
        bool operator==(const Key& o) const
        {
            return features == o.features && width == o.width && decorationPosition == o.decorationPosition &&
                   text == o.text && font == o.font;
        }
    };

private:
    mutable QHash<Key, QSize> sizes;
};

inline uint qHash(const CachedSizeDelegate::Key& key, uint seed = 0)
{
    return qHash(key.text, seed) ^ qHash(key.font, seed) ^ static_cast<uint>(key.features * 31 + key.width * 7);
}

class TourResultPlainText : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TourResultPlainText(QWidget* parent = nullptr);

    void zoom(bool in);

public slots:
    void saveToFile(const QString& path);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
