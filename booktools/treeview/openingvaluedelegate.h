#pragma once
// The weight editor of the book tree: a spin box over a book move's weight,
// written into the Polyglot book and its file at once.
#include <QStyledItemDelegate>

namespace quorvel {
class Book;
}

class OpeningValueDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int maxWeight = 65535;   // a Polyglot weight is 16 bits

    explicit OpeningValueDelegate(QWidget* parent = nullptr);

    // The book shown (not owned); null when the tree shows none.
    bool setOpening(quorvel::Book* book);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    void signalShowInfo(const QString& text, bool error) const;

private:
    quorvel::Book* book = nullptr;
};
