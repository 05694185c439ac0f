#pragma once
// The reusable position editor: a board in editing mode with a bar of
// pieces beside it, the side to move, castle rights, the two move counters
// and buttons that reset or transform the position. It keeps no board of
// its own: it edits the show board of its view's scene. GUI thread only.
#include <QList>
#include <QString>
#include <QWidget>

#include "core/base/enums.h"

class EditBoardViewWidget;
class PieceImgLabel;
class QCheckBox;
class QEvent;
class QLabel;
class QGridLayout;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class Scene;

namespace quorvel {
class BoardCore;
}

class EditWidget : public QWidget {
    Q_OBJECT
public:
    explicit EditWidget(QWidget* parent = nullptr);
    ~EditWidget() override;

    void setupStartingFen(const QString& fen);
    bool isBoardValid() const;
    QString getFenString();

    Scene* scene() const;

signals:
    void signalDataChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Form {
        QGridLayout* buttonGridLayout = nullptr;
        EditBoardViewWidget* boardViewWidget = nullptr;
        QRadioButton* whiteRadioButton = nullptr;
        QRadioButton* blackRadioButton = nullptr;
        QLabel* halfMoveLabel = nullptr;
        QLabel* moveCountLabel = nullptr;
        QSpinBox* halfMoveSpinBox = nullptr;
        QSpinBox* moveCountSpinBox = nullptr;
        QToolButton* rotateBoardBtn = nullptr;
        QCheckBox* whiteOOCheckBox = nullptr;
        QCheckBox* whiteOOOCheckBox = nullptr;
        QCheckBox* blackOOCheckBox = nullptr;
        QCheckBox* blackOOOCheckBox = nullptr;
        QPushButton* rotateBtn = nullptr;
        QPushButton* flipColorBtn = nullptr;
        QPushButton* fullBtn = nullptr;
        QPushButton* clearBtn = nullptr;
    } ui;

    void buildForm();
    void languageChange();
    void createPieceBtns(quorvel::ChessVariant variant);
    void updateUi();
    void checkAndFixCastleRights(quorvel::BoardCore* board);
    void checkAndFixEnpassant(quorvel::BoardCore* board);
    void setCastleRight(quorvel::Side side, int right, bool on);
    quorvel::BoardCore* showBoard() const;

    QList<PieceImgLabel*> pieceLabels;
};
