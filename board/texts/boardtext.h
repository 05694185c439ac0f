#pragma once
// A text layer over the whole board: the result in large letters in the
// middle and a short special text above the upper left corner, or (the
// central layer) the user's decoration text in the middle.
#include <QGraphicsItem>
#include <QString>

class QGraphicsDropShadowEffect;

class BoardText : public QGraphicsItem {
public:
    BoardText(bool isCentral, QGraphicsItem* parent);
    ~BoardText() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void showGameResultString(const QString& text);
    void showGameSpecialString(const QString& text);
    QString getResultString() const { return resultString; }
    QString getSpecialString() const { return specialString; }
    bool hasShadowEffect() const { return shadowEffect != nullptr; }
    // Sets the drop shadow up for what the layer now shows.
    void syncShadow();

private:
    void drawGameResult(QPainter* painter);
    void drawSpecialString(QPainter* painter);
    void setupShadowEffect(bool on);
    void drawCenterText(QPainter* painter, const QString& text, const QString& family, int size, QColor colour,
                        bool extraShadow);

    bool isCentral;
    QGraphicsDropShadowEffect* shadowEffect = nullptr;
    QString resultString;
    QString specialString;
};
