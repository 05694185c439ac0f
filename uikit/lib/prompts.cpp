#include "uikit/lib/prompts.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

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

// The shown main window, for a notice told without a parent.
QWidget* mainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qobject_cast<QMainWindow*>(widget)) return widget;
    }
    return nullptr;
}

void showNotice(QWidget* parent, const QString& title, const QString& text, Sign sign, const QString& name)
{
    auto box = new QMessageBox(sign == Sign::warning ? QMessageBox::Warning : QMessageBox::Information, title, text,
                               QMessageBox::Ok, parent);
    if (!name.isEmpty()) box->setObjectName(name);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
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

void notice(QWidget* parent, const QString& title, const QString& text, Sign sign, const QString& name)
{
    if (handler()) {
        Prompt prompt{Kind::notice, title, text, QString(), nullptr};
        prompt.sign = sign;
        handler()(prompt);
        return;
    }
    if (parent) {
        showNotice(parent, title, text, sign, name);
        return;
    }
    // A console run has no widgets to show it with.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [title, text, sign, name]() { showNotice(mainWindow(), title, text, sign, name); });
}

int runDialog(QDialog* dialog)
{
    if (!dialog) return QDialog::Rejected;
    if (handler()) return handler()({Kind::dialog, dialog->windowTitle(), QString(), QString(), dialog});
    return dialog->exec();
}

Keep saveDiscardCancel(QWidget* parent, const QString& title, const QString& text)
{
    if (handler()) {
        const int answer = handler()({Kind::saveQuestion, title, text, QString(), nullptr});
        return answer == 1 ? Keep::save : answer == 2 ? Keep::discard : Keep::cancel;
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    parent);
    box.setDefaultButton(QMessageBox::Cancel);
    const int button = box.exec();
    return button == QMessageBox::Save ? Keep::save : button == QMessageBox::Discard ? Keep::discard : Keep::cancel;
}

void setHandler(Handler next)
{
    handler() = std::move(next);
}

}  // namespace prompts
