/*
 * Base for tool windows that are plain widgets, either embedded or standing alone. It restores and
 * saves geometry under a name, keeps an always-on-top choice in the settings and passes language
 * changes on to languageChange(). It also connects browse buttons to line edits: setupBrowerBtn
 * stores the chooser's options on the button, and browseClicked reads them, runs the chooser and
 * reports the picked path through newFileSelected. The static filter functions supply file type
 * lists for such choosers.
 */
#include "app/dialogs/thewidgetdialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/filedialogstart.h"
#include "uikit/settings/settings.h"

TheWidgetDialog::TheWidgetDialog(bool asWindow, QWidget* parent, const QString& name_)
    : QWidget(parent), name(name_)
{
    if (asWindow) {
        setWindowFlags(windowFlags() | Qt::Window);
        // A window made this way is deleted once it closes, so callers must not keep a plain
        // pointer to it past that.
        setAttribute(Qt::WA_DeleteOnClose);
    }
    if (!name.isEmpty()) {
        // Delayed so that a subclass constructor can build and size its form first. The timer is
        // bound to this widget and does nothing if the widget is gone by then.
        QTimer::singleShot(100, this, [this] { UiLib::restoreWinGeo(this, name); });
    }
}

TheWidgetDialog::~TheWidgetDialog()
{
    saveWinGeo();
}

void TheWidgetDialog::restoreWinGeo()
{
    UiLib::restoreWinGeo(this, name);
}

void TheWidgetDialog::saveWinGeo()
{
    UiLib::saveWinGeo(this, name);
}

// Returns true only when the window flags changed. Switching off a window that was not on top
// returns false and leaves it untouched, without hiding it.
bool TheWidgetDialog::updateAlwaysOnTop(bool on, bool showAfter)
{
    const Qt::WindowFlags flags = windowFlags();
    Qt::WindowFlags wanted = flags;
    if (on) {
        wanted |= Qt::WindowStaysOnTopHint;
    } else if (flags & Qt::WindowStaysOnTopHint) {
        // Both hints go together, but only when the on-top hint was set; a bypass hint on its own
        // stays.
        wanted &= ~(Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    }
    if (wanted == flags) return false;
    setWindowFlags(wanted);   // hides a visible window
    // Without showAfter a visible window stays hidden, and the caller has to show it.
    if (showAfter) show();
    return true;
}

void TheWidgetDialog::setupAlwaysOnTop(QCheckBox* box, const QString& key)
{
    if (!box) return;
    alwaysOnTopKey = key;
    QSettings* ini = Settings::instance ? Settings::instance->settings : nullptr;
    // Set before the connection below, so loading the stored value neither writes it back nor
    // shows the window. An empty key or missing settings leave the box unchecked.
    box->setChecked(ini && !key.isEmpty() && ini->value(key, false).toBool());
    connect(box, &QCheckBox::toggled, this, [this](bool checked) {
        if (Settings::instance && !alwaysOnTopKey.isEmpty()) {
            Settings::instance->settings->setValue(alwaysOnTopKey, checked);
        }
        updateAlwaysOnTop(checked, true);
    });
    // Applies the loaded state without showing the window, as setup may run before the owner wants
    // it on screen.
    updateAlwaysOnTop(box->isChecked(), false);
}

void TheWidgetDialog::showDialog()
{
    // show() would leave a minimized window minimized, so that case goes through showNormal().
    if (isMinimized()) {
        showNormal();
    } else {
        show();
    }
    raise();
    activateWindow();
}

void TheWidgetDialog::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Sent while the widget still exists, even with WA_DeleteOnClose, because Qt deletes it only
    // after this handler returns.
    emit signalCloseEvent();
}

void TheWidgetDialog::showEvent(QShowEvent* event)
{
    // Placement and fitting come before the base handler, and they run on each show event, not
    // only the first.
    UiLib::placeFirstShow(this, name);
    UiLib::fitOnScreen(this);
    QWidget::showEvent(event);
}

void TheWidgetDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) languageChange();
    QWidget::changeEvent(event);
}

QString TheWidgetDialog::getOpeningDialogFilterString(bool withPgnAndEpd)
{
    if (withPgnAndEpd) {
        return tr("All known Opening Book files (*.bin *.zlv.db3 *.pgn *.epd);;Polyglot Bin Files (*.bin);;"
                  "Zolv Opening Book Standard Files (*.zlv.db3);;PGN Files (*.pgn);;EPD Files (*.epd);;"
                  "All files (*.*)");
    }
    return tr("All known Opening Book files (*.bin *.zlv.db3);;Polyglot Bin Files (*.bin);;"
              "Zolv Opening Book Standard Files (*.zlv.db3);;All files (*.*)");
}

QString TheWidgetDialog::getDbFilterString()
{
    return tr("All known files (*.kelbo.db3 *.zlv.db3 *.pgn *.epd *.bin);;"
              "All known Game Database files (*.kelbo.db3 *.pgn *.db3);;"
              "Kelbo Game Database Standard Files (*.kelbo.db3 *.epd.db3);;SQLite Files (*.db3);;"
              "PGN Files (*.pgn);;EPD Files (*.epd);;All known Opening Book files (*.bin *.zlv.db3);;"
              "Polyglot Bin Files (*.bin);;Zolv Opening Book Standard Files (*.zlv.db3);;All files (*.*)");
}

QString TheWidgetDialog::getKELBOFilterString()
{
    return tr("Kelbo Game Database Standard Files (*.kelbo.db3);;SQLite Files (*.db3);;All files (*.*)");
}

// Call it once per button: each call adds a connection, and a second one would open the chooser
// twice per click. A null button or edit is ignored.
void TheWidgetDialog::setupBrowerBtn(QPushButton* button, QLineEdit* edit, const QString& caption,
                                     const QString& filter, QFileDialog::FileMode fileMode,
                                     QFileDialog::AcceptMode acceptMode)
{
    if (!button || !edit) return;
    button->setProperty("caption", caption);
    button->setProperty("filter", filter);
    button->setProperty("fileMode", int(fileMode));
    button->setProperty("acceptMode", int(acceptMode));
    connect(button, &QPushButton::clicked, this, [this, button, edit] { browseClicked(button, edit); });
}

void TheWidgetDialog::browseClicked(QPushButton* button, QLineEdit* edit)
{
    // Read at click time, so a subclass may change them later.
    const auto fileMode = QFileDialog::FileMode(button->property("fileMode").toInt());
    const auto acceptMode = QFileDialog::AcceptMode(button->property("acceptMode").toInt());
    // A folder mode wins over the accept mode: Directory with AcceptSave still picks a folder. The
    // accept mode only separates saving from opening a file.
    const prompts::Pick pick = fileMode == QFileDialog::Directory || fileMode == QFileDialog::DirectoryOnly
                                   ? prompts::Pick::folder
                               : acceptMode == QFileDialog::AcceptSave ? prompts::Pick::saveFile
                                                                       : prompts::Pick::openFile;
    // The field may be destroyed while the chooser is open; the guarded pointer then turns null.
    QPointer<QLineEdit> field(edit);
    prompts::chooser(this, pick, button->property("caption").toString(), fileDialogStart(edit->text()),
                     button->property("filter").toString(), [this, field](const QString& path) {
                         // Remembered before the field is checked, so the choice counts for later
                         // choosers even if the field has gone.
                         rememberFileDialogChoice(path);
                         if (!field) return;
                         field->setText(QDir::toNativeSeparators(path));
                         // Called after the text is set, so the subclass finds the new path in the
                         // field.
                         newFileSelected(field);
                     });
}
