// The electronic-board panel alone in a window, for the virtual-X run: it
// uses whatever BlueZ the system bus offers (the test gives it the mock).
// It prints where its connect button and adapter choice are, and each
// adapter chosen, so the script can click them and see the answer.
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

#include "eboard/eboardwidget.h"
#include "uikit/resources/resourceinit.h"

namespace {

void printCentre(const char* name, const QWidget* widget, const QWidget* window)
{
    const QPoint centre = widget->mapTo(window, widget->rect().center());
    std::printf("%s %d %d\n", name, centre.x(), centre.y());
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qvgInitResources();
    EBoardWidget panel;
    panel.setWindowTitle("Electronic board");
    panel.resize(720, 380);
    panel.show();
    auto* adapters = panel.findChild<QComboBox*>("adapterComboBox");
    QObject::connect(adapters, QOverload<int>::of(&QComboBox::currentIndexChanged), [](int index) {
        std::printf("adapter %d\n", index);
        std::fflush(stdout);
    });
    QTimer::singleShot(500, [&]() {
        printCentre("connectBtn", panel.findChild<QToolButton*>("connectBtn"), &panel);
        printCentre("adapterComboBox", adapters, &panel);
        std::fflush(stdout);
    });
    return app.exec();
}
