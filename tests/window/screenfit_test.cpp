// The window on a small screen: the first window and the dialogs fit the
// usable area.
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTableView>

#include "tourui/create/createtourwidget.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

QRect usableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

class ScreenFitTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        open();
        window->show();
        QCoreApplication::processEvents();
    }
};

TEST_F(ScreenFitTest, TheFirstWindowAndTheNewTournamentDialogFitTheScreen)
{
    EXPECT_TRUE(usableArea().contains(window->frameGeometry())) << window->width() << "x" << window->height();

    CreateTourWidget dialog(window.get());
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(usableArea().contains(dialog.frameGeometry())) << dialog.width() << "x" << dialog.height();
    // Taller than the screen: the form scrolls, and every table of it is reached inside the dialog.
    if (dialog.minimumSizeHint().height() > usableArea().height()) {
        EXPECT_NE(dialog.findChild<QScrollArea*>(), nullptr);
    }
    for (QTableView* table : dialog.findChildren<QTableView*>()) {
        if (!table->isVisibleTo(&dialog)) continue;
        const QRect inDialog(table->mapTo(&dialog, QPoint()), table->size());
        EXPECT_TRUE(dialog.rect().contains(inDialog) || dialog.findChild<QScrollArea*>())
            << table->objectName().toStdString();
    }
}

}  // namespace
