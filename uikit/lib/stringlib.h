#pragma once
// Translated names of pieces and sides and one shared tooltip, fixed in the
// interface language in force when the object is made.
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/base/enums.h"

class StringLib : public QObject {
    Q_OBJECT
public:
    explicit StringLib(QObject* parent = nullptr);

    QString side2String(quorvel::Side side) const;
    QString pieceType2FullNames(quorvel::ChessVariant variant, int type) const;

    QStringList chessPieceNames;     // by chess piece type 0..6
    QStringList xqPieceNames;        // by xiangqi piece type 0..8
    QStringList sideNames;           // black, white, none
    QString concurrencyToolTip;
};

// Made by the program's entry after the settings and the application font.
extern StringLib* stringLib;
