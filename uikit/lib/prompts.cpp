/*
 * Sends the program's prompts either to one installed handler or to Qt's own boxes. With a
 * handler, a function fills in a Prompt, calls the handler at once and reads the answer from its
 * return value or from the path or colour it wrote. Without one, most prompts run a modal box and
 * wait for it, while notice() and chooser() show a window that deletes itself and return straight
 * away. The handler is state shared by all callers and changes through setHandler().
 */
#include "uikit/lib/prompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include "uikit/lib/timedmessagebox.h"

namespace prompts {

namespace {

// A local static is built on the first call, so it is ready even for code that runs during static
// initialisation. An empty handler tests false, which sends the callers to the Qt boxes.
Handler& handler()
{
    static Handler installed;
    return installed;
}

Prompt made(Kind kind, const QString& title, const QString& text = QString())
{
    Prompt prompt;
    prompt.kind = kind;
    prompt.title = title;
    prompt.text = text;
    return prompt;
}

// Hands a prompt that only tells to the handler; false when there is none.
bool told(Kind kind, const QString& title, const QString& text, const QString& informative = QString())
{
    if (!handler()) return false;
    Prompt prompt = made(kind, title, text);
    prompt.informative = informative;
    handler()(prompt);
    return true;
}

void showBox(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
             const QString& informative = QString())
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    if (!informative.isEmpty()) box.setInformativeText(informative);
    box.exec();
}

// Asks the handler for a chooser's path.
QString chosenPath(Kind kind, const QString& caption, const QString& start, const QString& filter,
                   Existing existing = Existing::ask)
{
    Prompt prompt = made(kind, caption);
    prompt.start = start;
    prompt.filter = filter;
    prompt.existing = existing;
    // The handler gets the prompt by reference and writes its answer into path; its return value
    // is not used here. Callers test handler() first, since calling an empty std::function throws.
    handler()(prompt);
    return prompt.path;
}

bool ask(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text, Default start)
{
    QMessageBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(start == Default::yes ? QMessageBox::Yes : QMessageBox::No);
    // Escape and the close button do not yield Yes, so they count as a refusal.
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
    // Made on the heap because this function returns while the box is still open; WA_DeleteOnClose
    // then frees it.
    auto box = new QMessageBox(sign == Sign::warning ? QMessageBox::Warning : QMessageBox::Information, title, text,
                               QMessageBox::Ok, parent);
    if (!name.isEmpty()) box->setObjectName(name);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Set before show(), since a change of modality has no effect on a window that is already
    // visible.
    box->setWindowModality(Qt::NonModal);
    box->show();
}

}  // namespace

bool question(QWidget* parent, const QString& title, const QString& text, Default start)
{
    if (handler()) {
        // The starting button is not part of the prompt, so a handler answers without knowing it.
        Prompt prompt = made(Kind::question, title, text);
        return handler()(prompt) != 0;
    }
    return ask(QMessageBox::Question, parent, title, text, start);
}

bool warningQuestion(QWidget* parent, const QString& title, const QString& text, Default start)
{
    if (handler()) {
        Prompt prompt = made(Kind::warningQuestion, title, text);
        return handler()(prompt) != 0;
    }
    return ask(QMessageBox::Warning, parent, title, text, start);
}

void warning(QWidget* parent, const QString& title, const QString& text, const QString& informative)
{
    // told() is true once a handler has taken the message; the box appears only when it is false.
    if (!told(Kind::warning, title, text, informative)) showBox(QMessageBox::Warning, parent, title, text, informative);
}

void critical(QWidget* parent, const QString& title, const QString& text)
{
    if (!told(Kind::critical, title, text)) showBox(QMessageBox::Critical, parent, title, text);
}

void information(QWidget* parent, const QString& title, const QString& text)
{
    if (!told(Kind::information, title, text)) showBox(QMessageBox::Information, parent, title, text);
}

void notice(QWidget* parent, const QString& title, const QString& text, Sign sign, const QString& name)
{
    if (handler()) {
        Prompt prompt = made(Kind::notice, title, text);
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
    // The texts are captured by value because the caller's strings may be gone when the timer
    // fires. The main window is looked up at that moment too, not now, so one shown in the
    // meantime is found.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [title, text, sign, name]() { showNotice(mainWindow(), title, text, sign, name); });
}

QString openFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter)
{
    if (handler()) return chosenPath(Kind::openFile, caption, start, filter);
    return QFileDialog::getOpenFileName(parent, caption, start, filter);
}

QStringList openFiles(QWidget* parent, const QString& caption, const QString& start, const QString& filter)
{
    if (handler()) {
        const QString chosen = chosenPath(Kind::openFile, caption, start, filter);
        // Two lines "a" and "b" become two paths. The empty answer is tested first because
        // splitting an empty string gives a list with one empty entry, which would not look like a
        // cancel.
        return chosen.isEmpty() ? QStringList() : chosen.split(QLatin1Char('\n'));
    }
    return QFileDialog::getOpenFileNames(parent, caption, start, filter);
}

QString saveFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                 Existing existing)
{
    if (handler()) return chosenPath(Kind::saveFile, caption, start, filter, existing);
    const QFileDialog::Options options =
        existing == Existing::take ? QFileDialog::DontConfirmOverwrite : QFileDialog::Options();
    return QFileDialog::getSaveFileName(parent, caption, start, filter, nullptr, options);
}

QString folder(QWidget* parent, const QString& caption, const QString& start)
{
    if (handler()) return chosenPath(Kind::folder, caption, start, QString());
    return QFileDialog::getExistingDirectory(parent, caption, start);
}

void chooser(QWidget* parent, Pick pick, const QString& caption, const QString& start, const QString& filter,
             const std::function<void(const QString&)>& chosen, Qt::WindowModality modality)
{
    if (handler()) {
        // Both openFile and anyFile reach the handler as Kind::openFile, so it cannot tell them
        // apart.
        const Kind kind = pick == Pick::saveFile ? Kind::saveFile
                          : pick == Pick::folder ? Kind::folder
                                                 : Kind::openFile;
        const QString path = chosenPath(kind, caption, start, filter);
        // With a handler the callback runs before chooser() returns; with the real dialog it runs
        // later, from the event loop. Callers must cope with both orders.
        if (!path.isEmpty() && chosen) chosen(path);
        return;
    }
    auto dialog = new QFileDialog(parent, caption, QString(), filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    switch (pick) {
    case Pick::openFile:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case Pick::saveFile:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        break;
    case Pick::folder:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        break;
    case Pick::anyFile:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::AnyFile);
        break;
    }
    if (!start.isEmpty()) {
        const QFileInfo info(start);
        // A start that is not an existing folder is taken as a file, present or not: "/data/a.txt"
        // opens "/data" with "a.txt" selected.
        if (info.isDir()) {
            dialog->setDirectory(start);
        } else {
            dialog->setDirectory(info.absolutePath());
            dialog->selectFile(start);
        }
    }
    // The callback is copied into the lambda, as the reference passed in may be dead by the time a
    // file is picked. The signal comes on acceptance, so a cancel calls nothing.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& path) {
        if (!path.isEmpty() && chosen) chosen(path);
    });
    dialog->setWindowModality(modality);
    dialog->show();
}

QColor colour(QWidget* parent, const QColor& start)
{
    if (handler()) {
        Prompt prompt = made(Kind::colour, QString());
        // The alpha digits come first: opaque red is handed over as "#ffff0000".
        prompt.start = start.name(QColor::HexArgb);
        handler()(prompt);
        // A handler that leaves the colour alone answers an invalid one, which callers read as
        // cancelled.
        return prompt.colour;
    }
    return QColorDialog::getColor(start, parent, QString(), QColorDialog::ShowAlphaChannel);
}

bool countdown(QWidget* parent, int seconds, const QString& title, const QString& text, const QString& name)
{
    if (handler()) {
        Prompt prompt = made(Kind::countdown, title, text);
        return handler()(prompt) != 0;
    }
    // OK carries the Default flag and is therefore the button the countdown presses; Cancel must
    // stay without it.
    TimedMessageBox box(seconds, title, text, QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Default,
                        QMessageBox::Cancel, QMessageBox::NoButton, parent, Qt::Dialog);
    if (!name.isEmpty()) box.setObjectName(name);
    return box.exec() == QMessageBox::Ok;
}

int runDialog(QDialog* dialog)
{
    // A null dialog counts as rejected and is not reported to the handler.
    if (!dialog) return QDialog::Rejected;
    if (handler()) {
        Prompt prompt = made(Kind::dialog, dialog->windowTitle());
        prompt.dialog = dialog;
        // The dialog is not run here in this case; the handler gets the pointer and decides
        // whether to run it.
        return handler()(prompt);
    }
    return dialog->exec();
}

Keep saveDiscardCancel(QWidget* parent, const QString& title, const QString& text)
{
    if (handler()) {
        Prompt prompt = made(Kind::saveQuestion, title, text);
        const int answer = handler()(prompt);
        return answer == 1 ? Keep::save : answer == 2 ? Keep::discard : Keep::cancel;
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    parent);
    box.setDefaultButton(QMessageBox::Cancel);
    const int button = box.exec();
    // Anything other than Save or Discard, such as closing the box, falls through to cancel, the
    // answer that loses nothing.
    return button == QMessageBox::Save ? Keep::save : button == QMessageBox::Discard ? Keep::discard : Keep::cancel;
}

void setHandler(Handler next)
{
    // Must not be called from inside a running handler, because the assignment destroys the
    // function being run.
    handler() = std::move(next);
}

}  // namespace prompts
