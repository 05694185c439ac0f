#pragma once
// The local-network panel in the main window's dock "Local Network": the
// panel base with the login logic and the command layer peers speak.
#include "engine/netengine/netcmd.h"
#include "net/panel/basicnetwidget.h"

class NetWidget : public BasicNetWidget {
    Q_OBJECT
public:
    explicit NetWidget(QWidget* parent = nullptr);
    // Logs out.
    ~NetWidget() override;

    void doConnectNetwork() override;
    void disConnectNetwork() override;
    void broadcastAvaiEngines(const QString& toName) override;
    // Commands 4, 5 and 6 of the remote-action dialog, to that user alone.
    void remoteCommand(const QString& user, NetBroadcastCmd cmd);
    NetCommands* commandLayer() const { return commands; }

public slots:
    void newParticipant(const QString& nick);
    void participantLeft(const QString& nick);
};
