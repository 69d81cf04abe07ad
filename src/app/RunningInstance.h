#pragma once

#include <QLocalServer>
#include <QString>

// Finds a client already running for this user and hands over to it: the running one
// restores and raises whichever of its shown windows carries the instance mark (the login
// dialog or the main frame), never a hidden one.
class RunningInstance : public QObject {
    Q_OBJECT
public:
    // The mark on a window: a property named after the title string, valued 0x1111.
    static constexpr int kMarkValue = 0x1111;
    static void Mark(QWidget* window, const QString& markName);

    explicit RunningInstance(const QString& markName, QObject* parent = nullptr);

    // True when another instance answered and was asked to come to the front.
    bool HandOverToRunning();
    // Starts answering later starts of the client.
    bool Listen();

private:
    void OnNewConnection();
    void RaiseMarkedWindow() const;

    QString m_markName;
    QString m_serverName;
    QLocalServer m_server;
};
