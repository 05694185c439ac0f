#pragma once
// The rows a private form's buildForm() repeats: widgets side by side, and
// the dialog's button box tied to accept and reject.
#include <QDialogButtonBox>

#include <initializer_list>

class QBoxLayout;
class QDialog;
class QHBoxLayout;
class QWidget;

namespace formrows {

// Adds the widgets to `layout` in the order given.
void add(QBoxLayout* layout, std::initializer_list<QWidget*> widgets);

// A new row of the widgets, then a stretch; a negative `spacing` keeps the
// style's.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets, int spacing = -1);

// The button box "buttonBox" of `dialog` with `buttons`; accepted and
// rejected go to the dialog's accept() and reject().
QDialogButtonBox* buttons(QDialog* dialog, QDialogButtonBox::StandardButtons buttons);

}  // namespace formrows
