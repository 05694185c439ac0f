#pragma once
// Names a file in a file dialog as a person types it: into its name field.
// selectFile leaves a focused name field as it is, and the dialog's accept
// then stays on its folder until the test's time-out.
#include <QFileDialog>
#include <QLineEdit>

namespace qvgtest {

inline void typeFileName(QFileDialog* dialog, const QString& path)
{
    if (auto field = dialog->findChild<QLineEdit*>("fileNameEdit")) {
        field->setText(path);
    } else {
        dialog->selectFile(path);
    }
}

}  // namespace qvgtest
