/*
 * Places a browse button inside a line edit and shortens paths that lie below the default folder.
 * A chosen path goes through setPath(), so it is shown by the same rule as one set by code.
 */
#include "uikit/paths/pathlineedit.h"

#include <QResizeEvent>
#include <QToolButton>

#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/filedialogstart.h"

PathLineEdit::PathLineEdit(PathType type, QWidget* parent)
    : QLineEdit(parent), pathType(type), defaultDirectory(QString())
{
    ui.button = named<QToolButton>(this, "button");
    ui.button->setText("...");
    ui.button->setCursor(Qt::ArrowCursor);
    // Without a focus policy of its own, the button leaves the keyboard focus in the text when
    // clicked.
    ui.button->setFocusPolicy(Qt::NoFocus);
    connect(ui.button, &QToolButton::clicked, this, &PathLineEdit::browse);
}

void PathLineEdit::setDefaultDirectory(const QString& dir)
{
    defaultDirectory.setPath(dir);
}

void PathLineEdit::setPath(const QString& path)
{
    QString shown = path;
    if (!path.isEmpty() && !defaultDirectory.path().isEmpty() && defaultDirectory.exists()) {
        const QString relative = defaultDirectory.relativeFilePath(path);
        // With the default folder "/data", "/data/a/b.txt" shows as "a/b.txt", while
        // "/other/c.txt" would become "../other/c.txt" and is shown in full.
        if (!relative.startsWith("..")) shown = relative;
    }
    // An empty path leaves the current text unchanged.
    if (!shown.isEmpty()) setText(shown);
}

void PathLineEdit::browse()
{
    const bool inFolder = text().isEmpty() && !defaultDirectory.path().isEmpty() && defaultDirectory.exists();
    const QString start = inFolder ? defaultDirectory.absolutePath() : fileDialogStart(text());
    // Every type but file chooses a folder.
    prompts::chooser(this, pathType != file ? prompts::Pick::folder : prompts::Pick::anyFile, QString(), start,
                     QString(), [this](const QString& path) {
                         rememberFileDialogChoice(path);
                         setPath(path);
                     });
}

void PathLineEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    const int h = event->size().height();
    // The right margin equals the width of the square button, so text does not run beneath it.
    setTextMargins(0, 0, h, 0);
    ui.button->resize(h, h);
    ui.button->move(rect().width() - h, 0);
}
