/*
 * Pairs a read-only table model over the bot core's game list with the widget that displays it and
 * acts on its rows. The widget owns the model and resets it on bot events; the model itself
 * watches nothing.
 */
#pragma once
// The "Playing" tab: every running bot game, the bots' game log, and abort,
// resign and chat for the chosen game.
#include <QAbstractItemModel>

#include "bot/core/libotrecords.h"
#include "uikit/events/customeventmng.h"
#include "uikit/widgets/basicwidget.h"

namespace quorvel {
struct EngineLog;
}

class LibotGameTableModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;
    // The table is flat: a valid parent yields no index, no rows and no columns, matching
    // parent(), which returns an invalid index.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex&) const override { return QModelIndex(); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void refresh();
};

class LibotGameWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit LibotGameWidget(QWidget* parent = nullptr);
    ~LibotGameWidget() override;

    // Returns false after a warning or a declined question; the chat box relies on this to keep
    // its text.
    bool requestBot(LibotTask task, const QString& text);
    void languageChange();

signals:
    // Connected straight to the log panel's signal of the same name, so the two parameter lists
    // have to stay compatible.
    void signalLog(const quorvel::EngineLog& log, bool html, int type, const QString& name);

public slots:
    void onCustomEvent(CustomEvent event);

private:
    struct Form;
    Form* form;
    LibotGameTableModel* model;
    void buildForm();
    void refresh();
};
