/*
 * Splits the option table along Qt's model/view lines: the model turns a list of option pointers
 * into rows and cells, the delegate draws a cell and supplies its editor, and the widget holds
 * both next to the configuration on show. An edited value travels from the delegate's setModelData
 * towards the model. Configurations and options are reached through raw pointers, so a
 * configuration must stay alive for as long as these classes point to it.
 */
#pragma once
// The options of one engine configuration in a two-column table, edited in
// place and written to the engines file at once; a combination shows the
// combination editor instead.
#include <QAbstractItemModel>
#include <QStyledItemDelegate>

#include <string>
#include <vector>

#include "engine/config/config.h"
#include "uikit/widgets/basicwidget.h"

class MixEngineWidget;
class QLabel;
class QTableView;
class QToolButton;

// True when an option of that name holds a file or folder path.
bool isStringAboutPath(const std::string& name);

class EngineOptionModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit EngineOptionModel(QObject* parent = nullptr);

    void setOptions(quorvel::Config* config);
    void sortOptionTable(int column, Qt::SortOrder order);
    void saveConfig();
    void reset();

    // QAbstractItemModel leaves index and parent pure virtual, so even a flat table has to supply
    // both.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Neither data nor headerData repeats the base class's default role, so a call through this
    // type must pass one.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    quorvel::Config* config = nullptr;
    // Holds pointers, not copies: reordering the rows moves pointers only, and an entry dangles
    // once its option is destroyed.
    std::vector<quorvel::Option*> optionList;

    // Static, so one sort column and one direction are shared by every model in the program.
    static int sortColumn;
    static Qt::SortOrder sortOrder;

signals:
    void engineOptionChanged();
};

class EngineOptionDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit EngineOptionDelegate(QWidget* parentWidget);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    static QString htmlText(const quorvel::Option* option);
    // Opens a folder or file chooser for a path option without blocking.
    void browse(quorvel::Option* option);

    quorvel::Config* config = nullptr;
    // Points at a whole vector, so entries changed in it are seen without setting this again; the
    // vector must outlive its use here.
    const std::vector<quorvel::Option*>* optionList = nullptr;
    QWidget* parentWidget = nullptr;

signals:
    void signalDataChanged();

private:
    // Const, yet it returns a changeable option: setModelData and createEditor are const in Qt's
    // interface and can still reach the option itself.
    quorvel::Option* optionAt(int row) const;
};

class EngineOptionWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit EngineOptionWidget(QWidget* parent = nullptr);
    ~EngineOptionWidget() override;

    void updateWithEngine(quorvel::Config* config);
    void _updateWithEngine(quorvel::Config* config);
    void setEmbededMode(bool embedded);
    void languageChange() override;

    quorvel::Config* shownConfig() const { return config; }

    EngineOptionModel* model = nullptr;
    EngineOptionDelegate* delegate = nullptr;
    // The name last shown through updateWithEngineName.
    std::string engineName;

signals:
    void signalUpdateWithEngineName(const std::string& name);

public slots:
    void updateWithEngineName(const std::string& name);
    void engineOptionHasChanged();
    void resetToDefaults();
    void editAsJson();

private:
    struct Form {
        QWidget* optionWidget = nullptr;
        QLabel* titleLabel = nullptr;
        QToolButton* resetBtn = nullptr;
        QToolButton* jsonBtn = nullptr;
        QTableView* tableView = nullptr;
        MixEngineWidget* mixEngineWidget = nullptr;
    } ui;

    void buildForm();

    quorvel::Config* config = nullptr;
    // Held by value, so a pointer to it stays good for as long as the widget lives.
    quorvel::Config emptyConfig;
};
