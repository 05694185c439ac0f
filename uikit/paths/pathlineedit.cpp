#include "uikit/paths/pathlineedit.h"
#include "uikit/paths/filedialogstart.h"

#include <QFileDialog>
#include <QResizeEvent>
#include <QToolButton>

PathLineEdit::PathLineEdit(PathType type, QWidget* parent)
    : QLineEdit(parent), pathType(type), defaultDirectory(QString())
{
    button = new QToolButton(this);
    button->setText("...");
    button->setCursor(Qt::ArrowCursor);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, &PathLineEdit::browse);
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
        if (!relative.startsWith("..")) shown = relative;
    }
    if (!shown.isEmpty()) setText(shown);
}

void PathLineEdit::browse()
{
    auto dialog = new QFileDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (pathType != file) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        dialog->setFileMode(QFileDialog::AnyFile);
    }
    startFileDialog(dialog, text());
    if (text().isEmpty() && !defaultDirectory.path().isEmpty() && defaultDirectory.exists()) {
        dialog->setDirectory(defaultDirectory.absolutePath());
    }
    connect(dialog, &QFileDialog::fileSelected, this, &PathLineEdit::setPath);
    dialog->open();
}

void PathLineEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    const int h = event->size().height();
    setTextMargins(0, 0, h, 0);
    button->resize(h, h);
    button->move(rect().width() - h, 0);
}
