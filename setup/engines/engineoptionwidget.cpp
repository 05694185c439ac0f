/*
 * Shows one engine's options in a two-column table, or a mix editor when the engine's protocol is
 * mix. _updateWithEngine is the point where every load ends: it picks the editor, fills the model
 * with pointers into the Config's own option list and lends that row list to the delegate. Edits
 * go from the delegate through setData into the Option itself and are saved at once, while a
 * browsed path is written directly and reported by signalDataChanged. Changes of the engine list
 * come in through ConfigChangeRelay, which reloads by name. Because rows are pointers, the model
 * has to be filled again whenever a Config's option list is replaced.
 */
#include "setup/engines/engineoptionwidget.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSpinBox>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include <json/json.h>

#include "app/dialogs/editjsondlg.h"
#include "core/base/enums.h"
#include "core/base/jsonsavable.h"
#include "engine/configs/configmng.h"
#include "setup/mix/mixenginewidget.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/filedialogstart.h"

using quorvel::Config;
using quorvel::configMng;
using quorvel::Option;
using quorvel::OptionType;

// Static, so all option models share the sort state; each sort that gets past the guard in
// sortOptionTable overwrites it.
int EngineOptionModel::sortColumn = 0;
Qt::SortOrder EngineOptionModel::sortOrder = Qt::AscendingOrder;

namespace {

std::string lowered(std::string text)
{
    quorvel::toLower(text);
    return text;
}

// Matches substrings anywhere in the text and is case sensitive, so callers lower the text first
// and give the words in lower case.
bool containsAny(const std::string& text, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(),
                       [&text](const char* w) { return text.find(w) != std::string::npos; });
}

// Used by both paint and editorEvent, so the button drawn and the area that reacts to a click stay
// the same width.
const int browseButtonWidth = 30;

// The configuration list calls its change callback on whatever thread
// inserts (the update-all job's too). The callback only posts to this one
// object, which lives on the GUI thread for the whole run and forwards to
// the widget that owns the callback, if that widget still exists.
class ConfigChangeRelay : public QObject {
public:
    // The static local makes the relay and registers the callback once. Later widgets only take
    // over owner, so the callback is never registered per widget.
    static ConfigChangeRelay* instance()
    {
        static ConfigChangeRelay* relay = [] {
            auto* r = new ConfigChangeRelay();
            // moveToThread has to be called from the thread the object currently lives in, so it
            // is done right after construction, before anything is posted to the relay.
            if (QCoreApplication::instance()) r->moveToThread(QCoreApplication::instance()->thread());
            configMng.setChangeFunc([r] { postToGui(r, [r] { r->forward(); }); });
            return r;
        }();
        return relay;
    }

    void forward()
    {
        // owner is a QPointer and turns null when its widget is destroyed, so a call still queued
        // at that moment does nothing.
        if (owner) emit owner->signalUpdateWithEngineName(owner->engineName);
    }

    QPointer<EngineOptionWidget> owner;
};

}  // namespace

// Decides which string options get a browse button. Case does not matter and a part of a word is
// enough: "SyzygyPath" becomes "syzygypath", which contains "path", while "Hash" matches none of
// the words.
bool isStringAboutPath(const std::string& name)
{
    return containsAny(lowered(name), { "file", "path", "dir", "directory", "folder" });
}

// ---- model ----

EngineOptionModel::EngineOptionModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

// Rows are pointers into config_->optionList, not copies, so edits reach the configuration
// directly. The Config must outlive them, and its list must not be rebuilt without another call
// here. Null leaves an empty table.
void EngineOptionModel::setOptions(Config* config_)
{
    beginResetModel();
    config = config_;
    optionList.clear();
    if (config) {
        // Iterates by reference on purpose: with a copy, each stored address would be that of the
        // loop variable.
        for (Option& option : config->optionList) optionList.push_back(&option);
    }
    // Each load starts sorted by name. An empty list returns early from the sort, and the reset
    // around this call still tells the view that the rows are gone.
    sortOptionTable(0, Qt::AscendingOrder);
    endResetModel();
}

// For values changed behind the model's back, by a browsed path or a return to defaults: the same
// rows stay and the view reads them again.
void EngineOptionModel::reset()
{
    beginResetModel();
    endResetModel();
}

void EngineOptionModel::sortOptionTable(int column, Qt::SortOrder order)
{
    // Columns past the range column and an empty list leave the rows and the shared sort state
    // untouched.
    if (column > 2 || optionList.empty()) return;
    sortColumn = column;
    sortOrder = order;
    // The keys are strings, so values are ordered as text: 128 comes before 16, and 16 before 64.
    // Names are lowered first, which makes their order independent of case.
    std::function<std::string(const Option*)> key;
    switch (column) {
    case 0: key = [](const Option* o) { return lowered(o->name); }; break;
    case 1: key = [](const Option* o) { return o->getValueAsString(); }; break;
    default: key = [](const Option* o) { return o->getRangeAsString(); }; break;
    }
    const bool ascending = order == Qt::AscendingOrder;
    std::sort(optionList.begin(), optionList.end(), [&key, ascending](const Option* a, const Option* b) {
        // Descending swaps the operands instead of negating the result. Negation would make two
        // equal keys each come before the other, which std::sort does not allow.
        return ascending ? key(a) < key(b) : key(b) < key(a);
    });
    beginResetModel();
    endResetModel();
}

// Serves changes that did not pass through setData, such as a path written by the delegate's
// browse.
void EngineOptionModel::saveConfig()
{
    configMng.checkUpdateback2Remote(config);
    configMng.save();
}

QModelIndex EngineOptionModel::index(int row, int column, const QModelIndex& parent) const
{
    // A flat table: nothing has children, so a valid parent gives no index, and row and column
    // must lie inside the current counts.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) {
        return QModelIndex();
    }
    return createIndex(row, column);
}

QModelIndex EngineOptionModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int EngineOptionModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(optionList.size());
}

int EngineOptionModel::columnCount(const QModelIndex& parent) const
{
    // Two columns, name and value. The range has no column of its own; the delegate paints it into
    // the value cell for spin options.
    return parent.isValid() ? 0 : 2;
}

QVariant EngineOptionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(optionList.size())) return QVariant();
    const Option* option = optionList[static_cast<size_t>(index.row())];
    if (index.column() == 0) {
        if (role == Qt::DisplayRole || role == Qt::EditRole) return QString::fromStdString(option->name);
        return QVariant();
    }
    if (index.column() != 1) return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // A check option has no text here, only its check state below. Its default is painted by
        // the delegate.
        if (option->type == OptionType::string || option->type == OptionType::combo) {
            return QString::fromStdString(option->valueString);
        }
        if (option->type == OptionType::spin) return option->spinValue;
        return QVariant();
    case Qt::EditRole:
        // A combo has no edit value because the delegate fills its editor from the option itself.
        if (option->type == OptionType::string) return QString::fromStdString(option->valueString);
        if (option->type == OptionType::spin) return option->spinValue;
        return QVariant();
    case Qt::CheckStateRole:
        if (option->type == OptionType::check) return option->checkValue ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant EngineOptionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QString("%1").arg(section + 1);
    switch (section) {
    case 0: return tr("Name");
    case 1: return tr("Value");
    case 2: return tr("Range");
    default: return QVariant();
    }
}

Qt::ItemFlags EngineOptionModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(optionList.size())) return Qt::NoItemFlags;
    if (index.column() == 0) return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Option* option = optionList[static_cast<size_t>(index.row())];
    switch (option->type) {
    // Checkable but not editable: a click toggles the box in place and no editor opens.
    case OptionType::check: return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    case OptionType::button:
    case OptionType::none: return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    default: return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    }
}

// The role is ignored and the option's type decides what is stored, since a toggled box arrives
// with the check state role and the editors use the edit role.
bool EngineOptionModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid() || index.column() != 1 || index.row() >= static_cast<int>(optionList.size())) {
        return false;
    }
    Option* option = optionList[static_cast<size_t>(index.row())];
    switch (option->type) {
    // Only the full Checked state, 2, counts as true; 0 and the partial state 1 both store false.
    case OptionType::check: option->checkValue = value.toInt() == Qt::Checked; break;
    case OptionType::spin: option->spinValue = value.toInt(); break;
    case OptionType::combo:
    case OptionType::string: option->valueString = value.toString().toStdString(); break;
    default: break;
    }
    configMng.checkUpdateback2Remote(config);
    configMng.save();
    // The widget answers this signal by saving the configurations.
    emit engineOptionChanged();
    return true;
}

// ---- delegate ----

EngineOptionDelegate::EngineOptionDelegate(QWidget* parentWidget_)
    : QStyledItemDelegate(parentWidget_)
    , parentWidget(parentWidget_)
{
}

// Null when no list has been lent yet or the row is outside it; callers treat that as a plain
// cell.
Option* EngineOptionDelegate::optionAt(int row) const
{
    if (!optionList || row < 0 || row >= static_cast<int>(optionList->size())) return nullptr;
    return (*optionList)[static_cast<size_t>(row)];
}

// Spin and combo options get their own editors. Strings fall through to the base class, which
// picks an editor from the type of the edit value, a line edit for text.
QWidget* EngineOptionDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    const Option* o = index.column() == 1 ? optionAt(index.row()) : nullptr;
    if (o && o->type == OptionType::spin) return new QSpinBox(parent);
    if (o && o->type == OptionType::combo) return new QComboBox(parent);
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void EngineOptionDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const Option* o = index.column() == 1 ? optionAt(index.row()) : nullptr;
    if (auto* spin = qobject_cast<QSpinBox*>(editor); spin && o && o->type == OptionType::spin) {
        // Bounds count only when the minimum is below the maximum. Options without such a range,
        // for example 0 and 0, accept any int.
        if (o->minValue < o->maxValue) {
            spin->setRange(o->minValue, o->maxValue);
            spin->setSuffix(QString("\t\t[%1 → %2]").arg(o->minValue).arg(o->maxValue));
        } else {
            spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        }
        // The range has to be set before the value: a new QSpinBox allows 0 to 99 and would cut
        // 256 down to 99.
        spin->setValue(o->spinValue);
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && o && o->type == OptionType::combo) {
        for (const std::string& choice : o->choices) combo->addItem(QString::fromStdString(choice));
        // The choices must be in place first, because a combo that is not editable can only select
        // a text it already holds.
        combo->setCurrentText(QString::fromStdString(o->valueString));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void EngineOptionDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const Option* o = index.column() == 1 ? optionAt(index.row()) : nullptr;
    if (auto* spin = qobject_cast<QSpinBox*>(editor); spin && o && o->type == OptionType::spin) {
        // Takes in text that was typed but not yet turned into a value, so closing the editor does
        // not lose it.
        spin->interpretText();
        int value = spin->value();
        // Clamps with the same condition setEditorData uses for the range. With bounds 1 and 512,
        // a value of 600 would be stored as 512.
        if (o->minValue < o->maxValue) value = std::clamp(value, o->minValue, o->maxValue);
        model->setData(index, value, Qt::EditRole);
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && o && o->type == OptionType::combo) {
        model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// Builds the hint at the right edge of the cell, grey while the current value equals the default
// and red once it differs. A spin with default 16, bounds 1 and 1024 and value 64 shows "[16,
// 1→1024]" in red. Any type other than spin is treated as a check, so paint calls it for those two
// only.
QString EngineOptionDelegate::htmlText(const Option* option)
{
    QString body;
    bool isDefault = true;
    if (option->type == OptionType::spin) {
        body = QString("%1, %2→%3").arg(option->spinDefault).arg(option->minValue).arg(option->maxValue);
        isDefault = option->spinValue == option->spinDefault;
    } else {
        body = option->checkDefault ? "true" : "false";
        isDefault = option->checkValue == option->checkDefault;
    }
    return QString("<div style='text-align:right'><font color=\"%1\">[")
               .arg(isDefault ? "#aaaaaa" : "#ff4444")
           + body + "]</font></div>";
}

void EngineOptionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    // The base class paints first, so the hint or the folder button ends up on top of the normal
    // cell.
    QStyledItemDelegate::paint(painter, option, index);
    const Option* o = index.column() == 1 ? optionAt(index.row()) : nullptr;
    if (!o) return;
    if (o->type == OptionType::check || o->type == OptionType::spin) {
        QTextDocument doc;
        doc.setHtml(htmlText(o));
        // Right alignment needs a width to align to; without it the hint would sit at the left
        // edge.
        doc.setTextWidth(option.rect.width());
        // The view uses the same painter for other cells, so the shift to this cell's corner has
        // to be undone.
        painter->save();
        painter->translate(option.rect.topLeft());
        doc.drawContents(painter);
        painter->restore();
    } else if (o->type == OptionType::string && isStringAboutPath(o->name)) {
        QStyleOptionButton button;
        // right() is the last pixel inside the rectangle, hence the minus one. In a cell from x
        // 200 with width 300, right() is 499 and the button covers 470 to 499.
        button.rect = QRect(option.rect.right() - (browseButtonWidth - 1), option.rect.top(), browseButtonWidth, 24);
        button.icon = IconLookup::icon(":/folder@2x.png");
        button.iconSize = QSize(option.rect.height(), option.rect.height());
        button.state = QStyle::State_Enabled;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
    }
}

// The folder button is only painted, not a widget, so its click is recognised here from the mouse
// position. The test repeats paint's left edge and ignores the height, so the whole strip at the
// right of the cell reacts. Returning true keeps the release from the base class.
bool EngineOptionDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease && index.column() == 1) {
        Option* o = optionAt(index.row());
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (o && o->type == OptionType::string && isStringAboutPath(o->name)
            && mouse->pos().x() >= option.rect.right() - (browseButtonWidth - 1)) {
            browse(o);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void EngineOptionDelegate::browse(Option* option)
{
    if (!option) return;
    const std::string lower = lowered(option->name);
    // Any of these words asks for a folder, even next to "file": "SyzygyPath" opens a folder
    // choice, "Debug Log File" a file choice.
    const bool folder = containsAny(lower, {"folder", "path", "dir", "directory"});
    // The option may be gone by the time the user picks a path (the list was
    // refreshed or the engine removed): find it again by name.
    const std::string engine = config ? config->name : std::string();
    const std::string optionName = option->name;
    QPointer<EngineOptionDelegate> self(this);
    prompts::chooser(parentWidget, folder ? prompts::Pick::folder : prompts::Pick::saveFile, QString(),
                     fileDialogStart(QString::fromStdString(option->valueString)), QString(),
                     [self, engine, optionName](const QString& path) {
                         rememberFileDialogChoice(path);
                         // Stops if the delegate has been destroyed meanwhile, or if there was no
                         // engine name to look the option up by.
                         if (!self || engine.empty()) return;
                         Config* owner = configMng.get(engine);
                         Option* target = owner ? owner->getOption(optionName) : nullptr;
                         if (!target) return;
                         target->valueString = path.toStdString();
                         // The widget answers by resetting the model, so the new path is shown,
                         // and by saving the configuration.
                         emit self->signalDataChanged();
                     });
}

// ---- widget ----

EngineOptionWidget::EngineOptionWidget(QWidget* parent)
    : BasicWidget(parent, 0, Qt::white)
{
    delegate = new EngineOptionDelegate(this);
    model = new EngineOptionModel(this);

    buildForm();
    ui.tableView->setModel(model);
    ui.tableView->setItemDelegate(delegate);
    ui.tableView->setColumnWidth(0, 200);
    languageChange();

    connect(delegate, &EngineOptionDelegate::signalDataChanged, this, [this] {
        model->reset();
        model->saveConfig();
    });
    connect(model, &EngineOptionModel::engineOptionChanged, this, &EngineOptionWidget::engineOptionHasChanged);
    connect(this, &EngineOptionWidget::signalUpdateWithEngineName, this, &EngineOptionWidget::updateWithEngineName);
    // The view's own sorting is off, so a click on the header reaches the rows through this
    // connection alone.
    connect(ui.tableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, model,
            &EngineOptionModel::sortOptionTable);
    connect(ui.jsonBtn, &QToolButton::clicked, this, &EngineOptionWidget::editAsJson);
    connect(ui.resetBtn, &QToolButton::clicked, this, &EngineOptionWidget::resetToDefaults);
    connect(ui.mixEngineWidget, &MixEngineWidget::signalDataChanged, this, [] { configMng.save(); });

    // The newest widget takes the relay over, and engine list changes then go to it and no longer
    // to an earlier one.
    ConfigChangeRelay::instance()->owner = this;

    engineName.clear();
    _updateWithEngine(configMng.get(engineName));
}

void EngineOptionWidget::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ui.optionWidget = named<QWidget>(this, "optionWidget");
    auto* optionLayout = new QVBoxLayout(ui.optionWidget);
    optionLayout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    ui.titleLabel = named<QLabel>(ui.optionWidget, "titleLabel");
    ui.resetBtn = named<QToolButton>(ui.optionWidget, "resetBtn");
    ui.resetBtn->setIcon(IconLookup::icon(":/reset@2x.png"));
    ui.jsonBtn = named<QToolButton>(ui.optionWidget, "jsonBtn");
    ui.jsonBtn->setIcon(IconLookup::icon(":/json@2x.png"));
    row->addWidget(ui.titleLabel);
    row->addStretch();
    row->addWidget(ui.resetBtn);
    row->addWidget(ui.jsonBtn);
    optionLayout->addLayout(row);
    ui.tableView = named<QTableView>(ui.optionWidget, "tableView");
    ui.tableView->setMinimumHeight(100);
    ui.tableView->setAlternatingRowColors(true);
    ui.tableView->setSelectionMode(QAbstractItemView::NoSelection);
    ui.tableView->setShowGrid(false);
    ui.tableView->setSortingEnabled(false);
    ui.tableView->horizontalHeader()->setSortIndicatorShown(true);
    ui.tableView->horizontalHeader()->setSectionsClickable(true);
    ui.tableView->verticalHeader()->hide();
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    optionLayout->addWidget(ui.tableView);
    layout->addWidget(ui.optionWidget);
    ui.mixEngineWidget = named<MixEngineWidget>(this, "mixEngineWidget");
    ui.mixEngineWidget->setMinimumHeight(100);
    ui.mixEngineWidget->hide();
    layout->addWidget(ui.mixEngineWidget);
    // Both buttons stay off until _updateWithEngine has a valid configuration to act on.
    ui.resetBtn->setEnabled(false);
    ui.jsonBtn->setEnabled(false);
}

EngineOptionWidget::~EngineOptionWidget()
{
    ConfigChangeRelay::instance()->owner = nullptr;
}

// Also called on each load, because the title carries the engine's name: "Engine options (Name):",
// or "Engine options:" when the name is empty.
void EngineOptionWidget::languageChange()
{
    ui.mixEngineWidget->languageChange();
    ui.resetBtn->setToolTip(tr("Reset all options to default values"));
    ui.tableView->setToolTip(tr("Double click on column Value to edit; its range and default value on the right side"));
    if (config) {
        const QString name = QString::fromStdString(config->name);
        ui.titleLabel->setText(tr("Engine options") + (name.isEmpty() ? QString(":") : QString(" (%1):").arg(name)));
    }
}

// The one entry that passes the engine through checkRequestRemote. Loads by name and the reload
// after a JSON edit go straight to _updateWithEngine.
void EngineOptionWidget::updateWithEngine(Config* config_)
{
    configMng.checkRequestRemote(config_);
    _updateWithEngine(config_);
}

void EngineOptionWidget::updateWithEngineName(const std::string& name)
{
    // The name is kept, not the pointer, so a change of the engine list can look the entry up
    // afresh.
    engineName = name;
    _updateWithEngine(configMng.get(name));
}

void EngineOptionWidget::_updateWithEngine(Config* config_)
{
    // A mix engine has its own editor, so the option table is hidden and the code below, which
    // fills it, is skipped.
    if (config_ && config_->protocol == quorvel::Protocol::mix) {
        config = config_;
        ui.optionWidget->hide();
        ui.mixEngineWidget->show();
        ui.mixEngineWidget->setup(config_);
        return;
    }
    ui.optionWidget->show();
    ui.mixEngineWidget->hide();
    {
        // Unblocked, moving the indicator would run sortOptionTable on the previous engine's rows,
        // whose options may no longer exist. setOptions sorts the new rows to match.
        QSignalBlocker blocker(ui.tableView->horizontalHeader());
        ui.tableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    }
    // The empty configuration stands in for null, so the steps below can use config without
    // testing it. It has to be set before languageChange, which reads the name for the title.
    config = config_ ? config_ : &emptyConfig;
    languageChange();
    model->setOptions(config);
    // Points at the model's own vector, so later sorting there is seen by the delegate and its row
    // numbers keep matching the view's.
    delegate->optionList = &model->optionList;
    delegate->config = config;
    ui.tableView->resizeColumnToContents(0);
    ui.tableView->resizeRowsToContents();
    const bool valid = config->isValid();
    ui.jsonBtn->setEnabled(valid);
    ui.resetBtn->setEnabled(valid);
}

void EngineOptionWidget::setEmbededMode(bool embedded)
{
    ui.tableView->setColumnWidth(0, embedded ? 150 : 200);
    ui.titleLabel->setVisible(!embedded);
}

void EngineOptionWidget::engineOptionHasChanged()
{
    configMng.save();
}

void EngineOptionWidget::resetToDefaults()
{
    if (!config || !config->isValid()) return;
    // Options are changed in place, so the model's row pointers stay good and a plain reset is
    // enough to show the values.
    for (Option& option : config->optionList) option.resetToDefaultValue();
    configMng.save();
    model->reset();
}

void EngineOptionWidget::editAsJson()
{
    if (!config || config == &emptyConfig) return;
    const QString text = QString::fromStdString(config->saveToJson().toStyledString());
    EditJsonDlg dlg(text, EditJsonDlg::jsonString, this);
    if (dlg.exec() != QDialog::Accepted) return;

    Json::Value value;
    // Text that does not parse ends here with a warning, before the configuration has been
    // touched.
    if (!quorvel::JsonSavable::loadFromJsonString(dlg.getEditedJSonString().toStdString(), value, false)) {
        prompts::warning(this, tr("Error:"), tr("Cannot parse JSON string, ignored!"));
        return;
    }
    // Into a copy first: only what the list accepts reaches the live entry.
    Config edited(*config);
    if (!edited.load(value) || !edited.isValid()) {
        prompts::warning(this, tr("Error:"), tr("The configuration is not valid, ignored!"));
        return;
    }
    const std::string oldName = config->name;
    if (edited.name != oldName) {
        // A clash is looked for only when the key changes. If both names give the same key, the
        // name found in the list would be the engine's own.
        if (quorvel::ConfigMng::toKey(edited.name) != quorvel::ConfigMng::toKey(oldName)
            && configMng.isNameExistent(edited.name)) {
            prompts::warning(this, tr("Error:"), tr("Name is taken by another engine"));
            return;
        }
        // The rename comes before the update, so the entry already carries the new name when the
        // edited content is put in.
        if (!configMng.renameEngine(oldName, edited.name)) {
            prompts::warning(this, tr("Error:"), tr("Cannot rename the engine, ignored!"));
            return;
        }
    }
    // fullName cannot be changed through the JSON text; the entry's present one is put back.
    edited.fullName = config->fullName;
    if (!configMng.update(new Config(edited), true)) {
        prompts::warning(this, tr("Error:"), tr("The configuration is not valid, ignored!"));
        return;
    }
    configMng.save();
    // The remembered name follows the rename, otherwise the next change of the list would look for
    // the old one.
    if (!engineName.empty() && engineName == oldName) engineName = edited.name;
    // Builds the rows and the title again, so the table shows the accepted options and the new
    // name.
    _updateWithEngine(config);
}
