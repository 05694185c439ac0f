#pragma once
// A panel with basic facts of the main game's position and the raw answers
// of two online evaluation services, asked once per new position.
#include <QMutex>
#include <QString>

#include <cstdint>

#include "uikit/widgets/panelwidget.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QScrollArea;
class QTextBrowser;

namespace quorvel {
class BoardCore;
}

class PositionInfoWidget : public PanelWidget {
    Q_OBJECT
public:
    enum CloudService : int { cloudLichess = 0, cloudChessDb = 1 };

    explicit PositionInfoWidget(QWidget* parent = nullptr);
    ~PositionInfoWidget() override;

    void queryCloudEvals(CloudService service);
    void updateContents();
    QString createHtml();
    void setupStyleSheet();
    void parseReply_lichess(const QString& text);
    void parseReply_chessdb(const QString& text);

    virtual void languageChange();

    // The reply property of each service's requests (the position key).
    static const char* const lichessProperty;
    static const char* const chessDbProperty;

    // The one manager of the program, made on first use (never before the
    // application object).
    static QNetworkAccessManager* networkManager();

    // The board of the position shown (owned); for callers that inspect.
    const quorvel::BoardCore* positionBoard() const { return board; }
    QTextBrowser* textView() const { return textBrowser; }

signals:
    void signalQueryContents();

public slots:
    void queryContents();
    void onCustomEvent(CustomEvent event) override;

private slots:
    void onReplyFinished(QNetworkReply* reply);

private:
    QMutex mutex;
    int64_t lastKey = 0;
    QString defaultStyleSheet;
    QString fen;
    QString lichessAnswer;
    QString chessDbAnswer;
    quorvel::BoardCore* board = nullptr;

    QComboBox* comboBox = nullptr;
    QCheckBox* checkBox = nullptr;
    QLabel* label = nullptr;
    QScrollArea* scrollArea = nullptr;
    QTextBrowser* textBrowser = nullptr;
};
