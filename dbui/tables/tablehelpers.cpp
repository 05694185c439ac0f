#include "dbui/tables/tablehelpers.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QSqlRecord>
#include <QTableView>
#include <QVariant>

#include "core/text/pgnwriter.h"
#include "dbui/tables/dbtablemodel.h"
#include "gamedb/pql/pqlsearch.h"
#include "uikit/jobs/guithread.h"
#include "uikit/settings/settings.h"

bool fromGamesTable = true;

void trimComments(QString& text)
{
    // The search's trimming applies only where there is a comment to remove.
    if (!text.contains(QLatin1String("//"))) return;
    kelbo::trimComments(text);
}

void copy(const QSqlRecord& record)
{
    QStringList values;
    values.reserve(record.count());
    // A null shows as an empty part, whatever its field's type.
    for (int i = 0; i < record.count(); ++i) values << (record.isNull(i) ? QString() : record.value(i).toString());
    const QString text = values.join(QStringLiteral(", "));
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

namespace {

DbShowingMode showingMode()
{
    return Settings::instance ? DbShowingMode(Settings::instance->db_showingMode) : dbShowingStandard;
}

// The columns both the view and the record know.
int handledColumns(DbTableModel* model, QTableView* view)
{
    const int viewColumns = view->model() ? view->model()->columnCount() : 0;
    return qMin(viewColumns, model->record().count());
}

// Whether a result column is one of the games' own fields (a tag, an ID
// column, the start position or the moves); computed columns and aliases
// such as count(*) or "n" are not, and the showing mode never hides them.
bool isGamesFieldName(const QString& name)
{
    static const QSet<QString> names = [] {
        QSet<QString> set{"ID", "GID", "FEN", "Moves", "Moves1", "Moves2", "EventID", "SiteID", "WhiteID", "BlackID"};
        for (const quorvel::PGNTagRecord& tag : quorvel::pgnTagRecordVec) set.insert(QString::fromStdString(tag.name));
        return set;
    }();
    return names.contains(name);
}

}  // namespace

void updateShowingFields(DbTableModel* model, QTableView* view, const QSet<QString>& fields, bool games)
{
    if (!model || !view) return;
    fromGamesTable = games;
    const bool showAll = !games || showingMode() == dbShowingAll;
    const QSqlRecord record = model->record();
    const int n = handledColumns(model, view);
    for (int i = 0; i < n; ++i) {
        const QString name = record.fieldName(i);
        const bool hidden = !showAll && isGamesFieldName(name) && !fields.contains(name);
        view->setColumnHidden(i, hidden);
        // Measuring reads every cell of the column: a hidden one is left as
        // it is, and one of moves or a start position would be a game wide.
        if (!hidden && name != "FEN" && name != "Moves" && name != "Moves1" && name != "Moves2")
            view->resizeColumnToContents(i);
    }
}

void updateHideFields(DbTableModel* model, QTableView* view, const QSet<QString>& fields, bool showAll)
{
    if (!model || !view) return;
    const QSqlRecord record = model->record();
    const int n = handledColumns(model, view);
    const bool all = showAll || fields.isEmpty();
    for (int i = 0; i < n; ++i) view->setColumnHidden(i, !all && fields.contains(record.fieldName(i)));
}

QSet<QString> getDbShowingFieldSet()
{
    QSet<QString> set;
    if (!Settings::instance) return set;
    for (const QString& name : Settings::instance->db_showing_getList(showingMode())) set.insert(name);
    return set;
}

void setupComboBox(QComboBox* box, const QString& firstText, const QStringList& names, const QStringList& values)
{
    if (!box) return;
    box->clear();
    box->addItem(firstText);
    for (int i = 0; i < names.size(); ++i) box->addItem(names[i], i < values.size() ? values[i] : QString());
}

QString storedKeyFor(const QString& sourcePath, const QString& key, const QString& lowerTarget)
{
    if (key.isEmpty() || !lowerTarget.endsWith(".db3") || !Settings::instance ||
        Settings::instance->getEncryptKey(sourcePath).isEmpty())
        return QString();
    return key;
}

void storeKeyLater(QObject* context, const QString& path, const QString& key)
{
    if (key.isEmpty()) return;
    postToGui(context, [path, key] {
        if (Settings::instance) Settings::instance->storeEncryptKey(path, key);
    });
}
