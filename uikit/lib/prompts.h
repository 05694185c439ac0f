#pragma once
// The one way window code asks the user something: questions, warnings,
// errors, notes, notices that wait for nobody, files, folders, colours and
// modal dialogs. The program shows
// message boxes and runs the dialogs; a test installs a handler
// (tests/common/promptrecorder.h) that records each prompt and answers it,
// so no box waits for a click.
#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

namespace prompts {

enum class Kind {
    question,
    warningQuestion,
    warning,
    critical,
    information,
    dialog,
    notice,
    openFile,
    saveFile,
    folder,
    colour,
    saveQuestion,
};
// The button a question starts on.
enum class Default { yes, no };
// The sign of a notice.
enum class Sign { information, warning };

struct Prompt {
    Kind kind = Kind::information;
    QString title;
    QString text;
    QString informative;        // the smaller second text of a warning
    QDialog* dialog = nullptr;  // the dialog to run (Kind::dialog)
    Sign sign = Sign::information;  // of a notice
    QString start;   // where a chooser starts: a file, a folder or "#aarrggbb"
    QString filter;  // a file chooser's filter
    // A chooser's answer, filled in by a handler: the path (empty when
    // cancelled) or the colour (invalid when cancelled).
    QString path;
    QColor colour;
};

// Yes or No; true for Yes.
bool question(QWidget* parent, const QString& title, const QString& text, Default start = Default::yes);
// Yes or No with the warning sign, for a choice that loses something.
bool warningQuestion(QWidget* parent, const QString& title, const QString& text, Default start = Default::no);
void warning(QWidget* parent, const QString& title, const QString& text, const QString& informative = QString());
// An error: something asked for was not done.
void critical(QWidget* parent, const QString& title, const QString& text);
void information(QWidget* parent, const QString& title, const QString& text);
// A box that blocks nothing: it stays beside the window until closed and is
// deleted then. Without a parent it comes up once the event loop runs, over
// the main window shown by then. `name` is the box's object name.
void notice(QWidget* parent, const QString& title, const QString& text, Sign sign = Sign::information,
            const QString& name = QString());
// Choosers; each answers an empty path, or an invalid colour, when cancelled.
QString openFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter);
// Several existing files; a handler answers them one a line.
QStringList openFiles(QWidget* parent, const QString& caption, const QString& start, const QString& filter);
QString saveFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter);
QString folder(QWidget* parent, const QString& caption, const QString& start);
// The colour chooser with its alpha channel.
QColor colour(QWidget* parent, const QColor& start);
// Runs the dialog modally; answers its result (QDialog::Accepted or Rejected).
int runDialog(QDialog* dialog);

// Before something the user has is replaced or closed: Save, Discard or
// Cancel (the button it starts on). A handler answers 1 for Save, 2 for
// Discard, anything else for Cancel.
enum class Keep { save, discard, cancel };
Keep saveDiscardCancel(QWidget* parent, const QString& title, const QString& text);

// What answers the prompts instead of the user: for the questions and
// dialogs non-zero is Yes / Accepted; for a chooser it fills in the
// prompt's path or colour. An empty handler brings the boxes back.
using Handler = std::function<int(Prompt&)>;
void setHandler(Handler handler);

}  // namespace prompts
