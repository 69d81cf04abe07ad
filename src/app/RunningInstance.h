#pragma once

#include <QLocalServer>
#include <QString>

#include <string>

// Finds a client already running for this user and hands over to it: the running one
// restores and raises whichever of its shown windows carries the instance mark
// (login/InstanceMark.h), never a hidden one.
class RunningInstance : public QObject {
    Q_OBJECT
public:
    // name: the application's title, which names the channel in the user's own
    // temporary folder (SystemPaths::LocalServerName), so that only this user's clients
    // meet there and no one else can take the name first.
    RunningInstance(const QString& name, const std::string& userTempFolder, QObject* parent = nullptr);

    // True when another instance answered and was asked to come to the front.
    bool HandOverToRunning();
    // Starts answering later starts of the client.
    bool Listen();

private:
    void OnNewConnection();
    void RaiseMarkedWindow() const;

    QString m_serverName;
    QLocalServer m_server;
};
