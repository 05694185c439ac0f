#pragma once
// The raw console, the "Log" tab: everything the server sends (after the
// telnet client took its commands out), a status line at each change of the
// connection, and the commands the panel sends. Its command line writes
// what the user types straight to the server.
#include <QAbstractSocket>
#include <QMutex>
#include <QString>
#include <QTimer>

#include "uikit/widgets/basicwidget.h"

class MemComboBox;
class PlainTextLog;

class IcsTelnetWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit IcsTelnetWidget(QWidget* parent = nullptr);
    ~IcsTelnetWidget() override;

    void languageChange() override;

    static constexpr int maxBlocks = 1000;

public slots:
    void onStateChanged(QAbstractSocket::SocketState state);
    void addText(const char* msg, int count);
    void onCommand(const QString& cmd);
    void setStatusText(const QString& msg, bool onMainWindow);
    void addText(const QString& msg);
    void addHtml(const QString& msg);
    void clearAll();

private:
    struct Form {
        PlainTextLog* plainTextEdit = nullptr;
        MemComboBox* comboBox = nullptr;
    } ui;

    void showEvent(QShowEvent* event) override;
    void buildForm();
    // Server text and commands wait here to be shown together.
    template <typename Text>
    void queue(const Text& text);
    void flushPending();
    void trimPending();
    void append(const QString& msg, bool html);

    // Server text not shown yet, and its line breaks: shown flushMs later.
    QString pending;
    int pendingLines = 0;
    QTimer flushTimer;
    static constexpr int flushMs = 100;
    QMutex mutex;
};
