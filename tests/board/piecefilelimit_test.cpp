// A piece picture file over 8 MB is refused where it is read: an all-in-one
// set padded past the limit is not taken, the same set under it is.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "board/pieces/pieceg.h"
#include "board/pieces/piecesets.h"
#include "common/guiapp.h"
#include "common/testdata.h"

namespace {

QByteArray limitTestSet(int paddingBytes)
{
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='1200' height='100'>";
    for (int index = 0; index < 12; ++index) {
        svg += QString("<rect id='%1' x='%2' y='0' width='100' height='100' fill='#ff0000'/>")
                   .arg(piecesets::elementIds(index)[1])
                   .arg(index * 100)
                   .toUtf8();
    }
    svg += "<!--" + QByteArray(paddingBytes, 'x') + "-->";
    return svg + "</svg>";
}

QString limitWrite(const qvgtest::TempDir& dir, const char* name, const QByteArray& content)
{
    const QString path = QString::fromStdString(dir.file(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}

}  // namespace

TEST(PieceFileLimit, AnAllInOneSetOverEightMegabytesIsRefused)
{
    qvgtest::ensureGuiApp();
    qvgtest::TempDir dir;
    EXPECT_TRUE(PieceGChess::isSvgFileAllInOne(limitWrite(dir, "small.svg", limitTestSet(7 * 1024 * 1024))));
    EXPECT_FALSE(PieceGChess::isSvgFileAllInOne(limitWrite(dir, "large.svg", limitTestSet(9 * 1024 * 1024))));
}
