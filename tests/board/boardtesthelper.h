#pragma once
// A board item in a scene of its own on a fresh settings object, with plain
// square colours unless a test asks for the default look, and helpers that
// render the board and look at its pixels.
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QPropertyAnimation>

#include <memory>
#include <string>

#include "board/item/boardg.h"
#include "board/marks/targethighlights.h"
#include "board/pieces/pieceg.h"
#include "common/settingsfixture.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"

namespace boardtest {

constexpr unsigned lightColour = 0xffe0e0e0u;
constexpr unsigned darkColour = 0xff808080u;

inline quorvel::Piece white(int type) { return quorvel::Piece(type, quorvel::Side::white); }
inline quorvel::Piece black(int type) { return quorvel::Piece(type, quorvel::Side::black); }

class BoardFixture : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // Unreadable files are part of the tests; their warnings are noise.
        QLoggingCategory::setFilterRules("qt.svg.warning=false");
        plainSquares();
        sceneHolder = std::make_unique<QGraphicsScene>();   // after the application exists
        board = new BoardG();
        scene().addItem(board);
    }
    void TearDown() override
    {
        sceneHolder.reset();
        board = nullptr;
        SettingsFixture::TearDown();
    }

    // Plain colours on the squares make pixels easy to tell apart.
    void plainSquares()
    {
        settings->cell_white_mat = settings->cell_black_mat = 1;
        settings->cell_white_color = QColor::fromRgba(lightColour);
        settings->cell_black_color = QColor::fromRgba(darkColour);
    }

    void startPosition()
    {
        std::unique_ptr<quorvel::BoardCore> core(quorvel::createBoard(quorvel::ChessVariant::standard));
        core->newGame("");
        for (int pos = 0; pos < 64; ++pos) board->setNewPiece(core->pieces[pos], pos);
    }

    // The board's rectangle at a width in pixels, marks faded in.
    QImage render(int width = 400)
    {
        finishAnimations();
        const QRectF rect = board->mapRectToScene(board->boundingRect());
        QImage image(width, int(width * rect.height() / rect.width()), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        scene().render(&painter, QRectF(image.rect()), rect);
        return image;
    }

    // Any scene rectangle at a width in pixels.
    QImage renderArea(const QRectF& rect, int width)
    {
        finishAnimations();
        QImage image(width, int(width * rect.height() / rect.width()), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene().render(&painter, QRectF(image.rect()), rect);
        return image;
    }

    // The pixel of a board point in an image made by render().
    QPoint pixelOf(const QImage& image, QPointF boardPoint) const
    {
        const QRectF rect = board->boundingRect();
        return QPoint(int((boardPoint.x() - rect.left()) * image.width() / rect.width()),
                      int((boardPoint.y() - rect.top()) * image.height() / rect.height()));
    }

    void finishAnimations()
    {
        for (QGraphicsItem* item : board->childItems()) {
            if (auto group = dynamic_cast<TargetHighlights*>(item)) {
                if (auto animation = qobject_cast<QPropertyAnimation*>(group->parent())) {
                    animation->setCurrentTime(animation->duration());
                }
            }
        }
    }

    QString outputPath(const QString& name) const
    {
        const QString dir = QCoreApplication::applicationDirPath() + "/board-pictures";
        QDir().mkpath(dir);
        return dir + "/" + name;
    }

    QString writeFile(const std::string& name, const QByteArray& content)
    {
        const QString path = QString::fromStdString(dir.file(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
        return path;
    }

    QGraphicsScene& scene() { return *sceneHolder; }

    std::unique_ptr<QGraphicsScene> sceneHolder;
    BoardG* board = nullptr;
};

// Pixels in a rectangle of the image that pass a test.
template <typename Test>
int countPixels(const QImage& image, QRect area, Test test)
{
    int n = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (test(QColor::fromRgba(image.pixel(x, y)))) ++n;
        }
    }
    return n;
}

// The bounding box of the pixels that are not fully transparent.
inline QRect opaqueBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 8) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

inline bool near(QColor a, QColor b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace boardtest
