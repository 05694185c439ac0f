#pragma once
// One side's clock: colour marker, logo, flag, name, time left and the
// latest engine score, redrawn from the game of its scene by tick().
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>

#include "board/item/boardtypes.h"
#include "core/base/enums.h"
#include "core/score/enginescore.h"

class ClickableLabel;
class QBoxLayout;
class QLabel;
class SceneBasic;

class ClockSide : public QFrame {
    Q_OBJECT
public:
    ClockSide(QWidget* parent, quorvel::Side side, BoardPurpose purpose, bool bothSides);
    ~ClockSide() override;

    void setupLayout();
    void tick();
    void showClockNumber(double seconds);

    void setScene(SceneBasic* s) { scene = s; }
    SceneBasic* getScene() const { return scene; }
    quorvel::Side getSide() const { return side; }

    // For callers that inspect what is shown.
    QLabel* nameLabel() const { return nameLbl; }
    QLabel* timeLabel() const { return timeLbl; }
    QLabel* scoreLabel() const { return scoreLbl; }
    QLabel* logoLabel() const { return logoLbl; }
    QLabel* flagLabel() const { return flagLbl; }
    ClickableLabel* colorMarker() const { return marker; }
    int toMoveState() const { return toMove; }
    QColor textColor() const { return colorText; }
    QColor digitColor() const { return colorDigit; }
    QColor backgroundColor() const { return colorBg; }
    // The layout row of the side, left to right, for layout checks.
    QBoxLayout* rowLayout() const { return row; }
    QBoxLayout* infoRowLayout() const { return infoRow; }

    // The family of the digital clock font, looked up once per run.
    static QString digitalFontFamily();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct ShownPlayer;

    void clearLayouts();
    void setupPlayerColor(const ShownPlayer& player);

    const quorvel::Side side;
    const BoardPurpose purpose;
    const bool bothSides;
    SceneBasic* scene = nullptr;
    int toMove = 2;
    bool running = false;   // the side's clock counts down
    QColor colorText = Qt::black;
    QColor colorDigit = Qt::black;
    QColor colorBg = Qt::transparent;
    QString nameText = QStringLiteral("-");
    QFont digitalFont;
    quorvel::EngineScore lastScore;
    int tickCount = 0;

    ClickableLabel* marker = nullptr;
    QLabel* nameLbl = nullptr;
    QLabel* timeLbl = nullptr;
    QLabel* logoLbl = nullptr;
    QLabel* flagLbl = nullptr;
    QLabel* scoreLbl = nullptr;
    QBoxLayout* row = nullptr;
    QBoxLayout* markerBox = nullptr;
    QBoxLayout* infoBox = nullptr;
    QBoxLayout* infoRow = nullptr;
};
