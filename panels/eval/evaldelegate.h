#pragma once
// Paints the PV cell as rich text: figurine notation, or the line's Lc0 move
// statistics under the PV.
#include <QFont>
#include <QStyledItemDelegate>

class QTextDocument;
struct EvalTableRecord;

class EvalDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    EvalDelegate(EvalTableRecord* record, QObject* parent = nullptr);

    QFont font;
    EvalTableRecord* tableRecord;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QString htmlText(int row) const;
    void setupDoc(QTextDocument& document, const QModelIndex& index) const;
};
