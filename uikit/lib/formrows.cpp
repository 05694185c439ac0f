/*
 * Fills box layouts with widgets in the order given and ties a new button box to its dialog; the
 * caller still has to put that box into a layout.
 */
#include "uikit/lib/formrows.h"

#include <QDialog>
#include <QHBoxLayout>

namespace formrows {

void add(QBoxLayout* layout, std::initializer_list<QWidget*> widgets)
{
    for (QWidget* w : widgets) layout->addWidget(w);
}

QHBoxLayout* row(std::initializer_list<QWidget*> widgets, int spacing)
{
    auto* row = new QHBoxLayout();
    // Zero is a real spacing and packs the widgets tight, so it must pass this test.
    if (spacing >= 0) row->setSpacing(spacing);
    add(row, widgets);
    row->addStretch();
    return row;
}

QDialogButtonBox* buttons(QDialog* dialog, QDialogButtonBox::StandardButtons buttons)
{
    auto* box = new QDialogButtonBox(buttons, dialog);
    box->setObjectName(QStringLiteral("buttonBox"));
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

}  // namespace formrows
