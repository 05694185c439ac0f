/*
 * Combines a path line edit with buttons that choose, view and delete the file it names. The line
 * edit's text is the only copy of the path; browsing, dropping and typing all change it and then
 * emit signalEditingFinished, while setPath() changes it silently. With a saving key set, the path
 * is loaded at once and written back by save(), at the latest in the destructor. Viewing and
 * deleting first pass the same check for an existing regular file.
 */
#include "uikit/paths/patheditwidget.h"
#include "uikit/lib/formrows.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QSettings>
#include <QToolButton>
#include <QUrl>

#include "uikit/icons/iconlookup.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/filedialogstart.h"
#include "uikit/settings/settings.h"

PathEditWidget::PathEditWidget(QWidget* parent)
    : QWidget(parent)
{
    resize(342, 33);
    setMinimumHeight(32);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAcceptDrops(true);

    // languageChange() and the connections use the child widgets, so the form must be built first.
    buildForm();
    languageChange();
    connect(ui.viewBtn, &QToolButton::clicked, this, &PathEditWidget::on_viewBtn_clicked);

    connect(ui.browserBtn, &QToolButton::clicked, this, &PathEditWidget::browse);
    connect(ui.lineEdit, &QLineEdit::editingFinished, this, &PathEditWidget::signalEditingFinished);
    // clicked comes from the user's action and not from setChecked(), so setCheckBox() does not
    // report an edit.
    connect(ui.checkBox, &QCheckBox::clicked, this, &PathEditWidget::signalEditingFinished);
    connect(ui.delBtn, &QToolButton::clicked, this, &PathEditWidget::deleteFile);
    // Both buttons are optional; owners bring them up with showViewBtn() and showDeleteBtn().
    ui.viewBtn->hide();
    ui.delBtn->hide();
}

PathEditWidget::~PathEditWidget()
{
    save();
}

void PathEditWidget::buildForm()
{
    ui.horizontalLayout = named<QHBoxLayout>(this, "horizontalLayout");
    ui.horizontalLayout->setSpacing(2);
    ui.horizontalLayout->setContentsMargins(0, 0, 0, 0);
    ui.checkBox = named<QCheckBox>(this, "checkBox");
    ui.checkBox->setMinimumWidth(28);
    ui.lineEdit = named<QLineEdit>(this, "lineEdit");
    ui.lineEdit->setClearButtonEnabled(true);
    ui.browserBtn = named<QToolButton>(this, "browserBtn");
    ui.browserBtn->setIcon(IconLookup::icon(":/folder@2x.png"));
    ui.viewBtn = named<QToolButton>(this, "viewBtn");
    ui.viewBtn->setIcon(IconLookup::icon(":/edit@2x.png"));
    ui.delBtn = named<QToolButton>(this, "delBtn");
    ui.delBtn->setIcon(IconLookup::icon(":/bin@2x.png"));
    formrows::add(ui.horizontalLayout, {ui.checkBox, ui.lineEdit, ui.browserBtn, ui.viewBtn, ui.delBtn});
}

void PathEditWidget::languageChange()
{
    // An owner's own placeholder stays: its languageChange() runs first.
    ui.lineEdit->setPlaceholderText(placeholder.isEmpty() ? tr("File path") : placeholder);
    ui.viewBtn->setToolTip(tr("View, edit the file"));
    ui.delBtn->setToolTip(tr("Delete file"));
}

void PathEditWidget::setPath(const QString& path)
{
    // Blocking keeps textChanged from reaching listeners on the line edit when the path is set by
    // code.
    const bool blocked = ui.lineEdit->blockSignals(true);
    ui.lineEdit->setText(path);
    ui.lineEdit->blockSignals(blocked);
}

QString PathEditWidget::getPath() const
{
    return ui.lineEdit->text();
}

void PathEditWidget::setPlaceholderText(const QString& text)
{
    // Kept so that languageChange() can put the owner's text back instead of the default one.
    placeholder = text;
    ui.lineEdit->setPlaceholderText(text);
}

void PathEditWidget::setPathEditable(bool editable)
{
    ui.lineEdit->setReadOnly(!editable);
}

void PathEditWidget::setStyleSheetForPathBox(const QString& sheet)
{
    ui.lineEdit->setStyleSheet(sheet);
}

void PathEditWidget::showCheckBox(bool show)
{
    ui.checkBox->setVisible(show);
}

void PathEditWidget::setCheckBox(bool checked)
{
    const bool blocked = ui.checkBox->blockSignals(true);
    ui.checkBox->setChecked(checked);
    ui.checkBox->blockSignals(blocked);
}

bool PathEditWidget::isCheckedCheckBox() const
{
    return ui.checkBox->isChecked();
}

void PathEditWidget::showDeleteBtn(bool show)
{
    ui.delBtn->setVisible(show);
}

void PathEditWidget::showViewBtn(bool show, std::function<void()> func)
{
    // The function is replaced on every call, also when hiding: leaving the argument out clears an
    // earlier one and brings back opening the file with the desktop's program.
    viewFunc = std::move(func);
    ui.viewBtn->setVisible(show);
}

void PathEditWidget::setImageFilter()
{
    filter = UiLib::imageFilter;
}

void PathEditWidget::setSavingKey(const QString& key)
{
    // The key is kept even when there are no settings yet, so a later save() can still use it.
    savingKey = key;
    if (key.isEmpty() || !Settings::instance) return;
    const QString stored = Settings::instance->settings->value(key).toString();
    // A missing or empty stored value leaves the path that is already shown.
    if (!stored.isEmpty()) setPath(stored);
}

void PathEditWidget::save()
{
    // The settings may already be gone when a window closes at exit.
    if (savingKey.isEmpty() || getPath().isEmpty() || !Settings::instance) return;
    Settings::instance->settings->setValue(savingKey, getPath());
}

bool PathEditWidget::isFileExist() const
{
    const QString path = getPath();
    // A folder does not count, so this is false for a path chosen in folder mode.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The caller passes its own wording for a path that is no file; an empty path has a common
// message, tested first.
QString PathEditWidget::checkFile(const QString& notAFile) const
{
    if (getPath().isEmpty()) return tr("Path is empty");
    if (!isFileExist()) return notAFile;
    return QString();
}

void PathEditWidget::browse()
{
    // Any mode other than 0 and 2 opens an existing file.
    const prompts::Pick pick = browseMode == 2   ? prompts::Pick::folder
                               : browseMode == 0 ? prompts::Pick::saveFile
                                                 : prompts::Pick::openFile;
    const QString text = getPath();
    // Only a chooser started where the last one ended keeps its choice.
    const bool fromLast = text.isEmpty() && defaultDirectory.isEmpty();
    // The field's own path wins, then the default directory, then the last folder used. With an
    // empty field and the default "/d", the chooser starts in "/d" and the choice does not change
    // the shared last folder.
    const QString start = !text.isEmpty() ? text : fromLast ? fileDialogStart() : defaultDirectory;
    prompts::chooser(this, pick, caption, start, filter, [this, fromLast](const QString& path) {
        if (fromLast) rememberFileDialogChoice(path);
        setPath(path);
        // setPath() is silent, so the change has to be announced here.
        emit signalEditingFinished();
    });
}

void PathEditWidget::deleteFile()
{
    const QString message = checkFile(tr("Path is not existent or not a file"));
    if (!message.isEmpty()) {
        prompts::critical(this, tr("Error"), message);
        return;
    }
    // The question comes after the check, so the user is not asked about a file that cannot be
    // deleted anyway.
    if (!prompts::question(this, tr("File will be deleted"), tr("Are you sure?"))) return;
    QFile file(getPath());
    if (!file.remove()) {
        prompts::critical(this, tr("Error"), tr("Cannot delete the file: %1").arg(file.errorString()));
    }
}

void PathEditWidget::on_viewBtn_clicked(bool)
{
    // The check also applies when the owner has set viewFunc, which can therefore count on a file
    // having been there.
    const QString message = checkFile(tr("Path is not exist or not a file"));
    if (!message.isEmpty()) {
        prompts::critical(this, tr("Error"), message);
        return;
    }
    if (viewFunc) {
        viewFunc();
    } else {
        QDesktopServices::openUrl(QUrl::fromLocalFile(getPath()));
    }
}

void PathEditWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) languageChange();
    QWidget::changeEvent(event);
}

void PathEditWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        // Without accepting here, Qt would not deliver the drop to dropEvent().
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void PathEditWidget::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) return;
    ui.lineEdit->setText(urls.first().toLocalFile());
    // setText() does not emit editingFinished, so a drop reports itself. Only the first of several
    // dropped items is used.
    emit signalEditingFinished();
}
