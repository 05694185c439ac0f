// Draws resources/iconquorvel/quorvel.svg into the five PNG sizes of the
// window icon (qv512@2x.png ... qv16@2x.png, at twice the named size).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-window-icon FOLDER\n");
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QSvgRenderer renderer(folder + "/quorvel.svg");
    if (!renderer.isValid()) return 1;
    for (int size : {512, 256, 128, 32, 16}) {
        QImage image(size * 2, size * 2, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        if (!image.save(folder + QString("/qv%1@2x.png").arg(size))) return 1;
    }
    return 0;
}
