#include "app/RunningInstance.h"

#include "login/InstanceMark.h"
#include "platform/SystemPaths.h"

#include <QApplication>
#include <QLocalSocket>
#include <QWidget>

namespace {
constexpr int kConnectTimeoutMs = 1000;
constexpr char kRaiseRequest[] = "raise\n";
} // namespace

RunningInstance::RunningInstance(const QString& name, const std::string& userTempFolder, QObject* parent)
    : QObject(parent)
    , m_serverName(QString::fromStdString(SystemPaths::LocalServerName(name.toStdString(), userTempFolder)))
{
    // Its folder already keeps others out; the socket itself does too.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &RunningInstance::OnNewConnection);
}

bool RunningInstance::HandOverToRunning()
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(kRaiseRequest);
    socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool RunningInstance::Listen()
{
    if (m_server.listen(m_serverName))
        return true;
    // Nobody answered before, so the name is left over from a client that died.
    QLocalServer::removeServer(m_serverName);
    return m_server.listen(m_serverName);
}

void RunningInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().startsWith("raise"))
                RaiseMarkedWindow();
        });
    }
}

void RunningInstance::RaiseMarkedWindow() const
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // A hidden main window waits for a re-login; the login dialog on screen is the one to raise.
        if (window->isHidden() || !InstanceMark::IsSet(window))
            continue;
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
}
