#include "uikit/lib/prompts.h"

#include <QDialog>
#include <QMessageBox>

namespace prompts {

namespace {

Handler& handler()
{
    static Handler installed;
    return installed;
}

bool ask(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text, Default start)
{
    QMessageBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(start == Default::yes ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace

bool question(QWidget* parent, const QString& title, const QString& text, Default start)
{
    if (handler()) return handler()({Kind::question, title, text, QString(), nullptr}) != 0;
    return ask(QMessageBox::Question, parent, title, text, start);
}

bool warningQuestion(QWidget* parent, const QString& title, const QString& text, Default start)
{
    if (handler()) return handler()({Kind::warningQuestion, title, text, QString(), nullptr}) != 0;
    return ask(QMessageBox::Warning, parent, title, text, start);
}

void warning(QWidget* parent, const QString& title, const QString& text, const QString& informative)
{
    if (handler()) {
        handler()({Kind::warning, title, text, informative, nullptr});
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    if (!informative.isEmpty()) box.setInformativeText(informative);
    box.exec();
}

void information(QWidget* parent, const QString& title, const QString& text)
{
    if (handler()) {
        handler()({Kind::information, title, text, QString(), nullptr});
        return;
    }
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.exec();
}

int runDialog(QDialog* dialog)
{
    if (!dialog) return QDialog::Rejected;
    if (handler()) return handler()({Kind::dialog, dialog->windowTitle(), QString(), QString(), dialog});
    return dialog->exec();
}

void setHandler(Handler next)
{
    handler() = std::move(next);
}

}  // namespace prompts
