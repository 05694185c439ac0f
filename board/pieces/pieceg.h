#pragma once
// The piece items of a board and the piece pictures other panels show. A
// piece is drawn in one of the piece styles: 0-11 vector outlines, 12-19
// all-in-one SVG sets, 20-21 one SVG file per piece, 22 the user's files.
#include <QGraphicsObject>
#include <QPixmap>
#include <QRectF>

#include "board/item/boardtypes.h"
#include "core/base/enums.h"
#include "core/base/move.h"

class BoardG;
class QGraphicsDropShadowEffect;

class PieceG : public QGraphicsObject {
public:
    PieceG(const quorvel::Piece& piece, int square, BoardPurpose purpose, quorvel::ChessVariant variant,
           BoardG* parent);
    ~PieceG() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    virtual bool isValid() const;
    QRectF boundingRect() const override;
    virtual QPointF centerPoint() const;
    // target: where the piece goes; centreOnTarget: vector outlines centred
    // on the target (pictures) instead of the item's origin.
    virtual void paintPiece(QPainter* painter, QRectF target, QRectF bound, int style, int param0, int param1,
                            bool svgMode, BoardPurpose purpose, bool centreOnTarget) = 0;

    quorvel::Piece getPiece() const { return piece; }
    int getSquare() const { return square; }
    bool hasShadowEffect() const { return shadowEffect != nullptr; }

    // A picture of a piece in the settings' style, size pixels square.
    static QPixmap _createPiecePixmap(quorvel::ChessVariant variant, const quorvel::Piece& piece, int size,
                                      BoardPurpose purpose);
    // The same in any style (the preferences preview sets before choosing).
    static QPixmap createPiecePixmapFullParams(quorvel::ChessVariant variant, const quorvel::Piece& piece,
                                               int style, int param0, int param1, bool svgMode, int size,
                                               BoardPurpose purpose);
    QPixmap createPiecePixmap(quorvel::ChessVariant variant, const quorvel::Piece& piece, int style, int param0,
                              int param1, bool svgMode, BoardPurpose purpose);

    // The style a board of the variant draws in, and the two values passed
    // after it (chess pieces do not use them).
    static int styleForVariant(quorvel::ChessVariant variant);
    static constexpr int styleParam0 = 1;
    static constexpr int styleParam1 = 90;

protected:
    void setCellWidth(int width);
    // Draws a vector outline centred on centre (centreOnPoint) or on the origin.
    void paintBezier(QPainter* painter, quorvel::ChessVariant variant, const double* data, QPointF centre,
                     bool centreOnPoint);

    quorvel::Piece piece;
    int square;
    quorvel::ChessVariant variant;
    BoardPurpose purpose;
    QGraphicsDropShadowEffect* shadowEffect = nullptr;
    QRectF bound;
    QRectF paintRect;
    int cellWidth = 0;
};

class PieceGChess : public PieceG {
public:
    using PieceG::PieceG;

    void paintPiece(QPainter* painter, QRectF target, QRectF bound, int style, int param0, int param1, bool svgMode,
                    BoardPurpose purpose, bool centreOnTarget) override;

    // True when the file is valid SVG naming each of the twelve pieces by one
    // of its ids.
    static bool isSvgFileAllInOne(const QString& path);

    // The image cached for a piece index of the user's per-piece files (null
    // before its first use); for callers that must know what was loaded.
    static QImage cachedCustomImage(int index);

private:
    // Each answers true when it drew the piece.
    bool paintVector(QPainter* painter, QRectF target, int style, bool centreOnTarget);
    bool paintSinglePieceFile(QPainter* painter, QRectF target, int index, const QString& file);
    bool paintFromAllInOne(QPainter* painter, QRectF target, int index, const QString& file);
    void paintFallback(QPainter* painter, QRectF target, const QImage* image);
};
