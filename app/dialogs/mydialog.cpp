/*
 * Restores the geometry during construction, corrects the placement just before each show and
 * saves the geometry on destruction.
 */
#include "app/dialogs/mydialog.h"

#include <QEvent>
#include <QTimer>

#include "uikit/lib/uilib.h"

MyDialog::MyDialog(QWidget* parent, const QString& name_)
    : QDialog(parent), name(name_)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    restoreWinGeo();
}

MyDialog::~MyDialog()
{
    // Runs after the subclass destructor, while the object is still a QDialog whose geometry can
    // be read.
    saveWinGeo();
}

void MyDialog::restoreWinGeo()
{
    if (name.isEmpty()) return;
    UiLib::restoreWinGeo(this, name);
    // Bound to the dialog: one destroyed before then restores nothing.
    QTimer::singleShot(100, this, [this] { UiLib::restoreWinGeo(this, name); });
}

void MyDialog::saveWinGeo()
{
    UiLib::saveWinGeo(this, name);
}

void MyDialog::showEvent(QShowEvent* event)
{
    UiLib::placeFirstShow(this, name);
    UiLib::fitOnScreen(this);
    QDialog::showEvent(event);
}

void MyDialog::changeEvent(QEvent* event)
{
    // The subclass sets its new texts before QDialog handles the event.
    if (event->type() == QEvent::LanguageChange) languageChange();
    QDialog::changeEvent(event);
}
