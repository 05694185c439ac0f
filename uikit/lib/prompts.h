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
    countdown,
};
// The button a question starts on.
enum class Default { yes, no };
// The sign of a notice.
enum class Sign { information, warning };
// What a chooser that blocks nothing picks: an existing file, a file to
// save, a folder, or any file name to open (one that may not exist yet).
enum class Pick { openFile, saveFile, folder, anyFile };
// What a save chooser does with a file that exists: asks before it is
// replaced, or takes it as it is (a file the program adds to).
enum class Existing { ask, take };

struct Prompt {
    Kind kind = Kind::information;
    QString title;
    QString text;
    QString informative;        // the smaller second text of a warning
    QDialog* dialog = nullptr;  // the dialog to run (Kind::dialog)
    Sign sign = Sign::information;  // of a notice
    QString start;   // where a chooser starts: a file, a folder or "#aarrggbb"
    QString filter;  // a file chooser's filter
    Existing existing = Existing::ask;  // of a save chooser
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
QString saveFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                 Existing existing = Existing::ask);
QString folder(QWidget* parent, const QString& caption, const QString& start);
// A chooser that blocks no code: it opens over its parent's window
// (window-modal, or with the modality given), at `start` (a folder, or a file
// it selects), is deleted when closed and hands a chosen path to `chosen`; a
// cancel hands nothing. A handler answers it at once, as it does the
// choosers above.
void chooser(QWidget* parent, Pick pick, const QString& caption, const QString& start, const QString& filter,
             const std::function<void(const QString&)>& chosen, Qt::WindowModality modality = Qt::WindowModal);
// The colour chooser with its alpha channel.
QColor colour(QWidget* parent, const QColor& start);
// A warning that counts `seconds` down, then goes ahead by itself: true for
// OK or the end of the count, false for Cancel. `text` holds "%1" where the
// seconds left go; `name` is the box's object name.
bool countdown(QWidget* parent, int seconds, const QString& title, const QString& text, const QString& name);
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
