#pragma once

#include "DemoServer.h"
#include "ModalUser.h"
#include "PageTabs.h"
#include "TcpRelay.h"
#include "app/VelmoApp.h"
#include "config/ConfigData.h"
#include "mainframe/MainFrame.h"
#include "pages/ChildFrame.h"
#include "pages/VelmoView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The world of one client under test: a fresh working folder made current, the demo back
// end behind a relay (so that it can be taken off the network), and a "VelmoConfig.cfg"
// that names the relay as the server.
class ClientWorld {
public:
    explicit ClientWorld(const std::vector<std::string>& serverArguments)
        : m_server(std::make_unique<DemoServer>(serverArguments)), m_relay(std::make_unique<TcpRelay>(m_server->Port()))
    {
        if (!m_folder.isValid() || !QDir::setCurrent(m_folder.path()))
            throw std::runtime_error("no working folder");
        std::string config = m_server->ClientConfig();
        const std::string direct = m_server->Address();
        config.replace(config.find(direct), direct.size(), RelayAddress());
        QFile file("VelmoConfig.cfg");
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("no configuration file");
        file.write(QByteArray::fromStdString(config));
    }

    DemoServer& Server() { return *m_server; }
    TcpRelay& Relay() { return *m_relay; }
    // Page addresses in the server's answers name the address the client used.
    std::string Url(const std::string& path) const { return m_server->Scheme() + "://" + RelayAddress() + path; }

    // Interface calls of one function ("user.active") that reached the server.
    std::vector<std::string> CallsOf(const std::string& function) const
    {
        std::vector<std::string> calls;
        for (const std::string& body : m_server->InterfaceBodies()) {
            if (body.find("func=" + function) != std::string::npos)
                calls.push_back(body);
        }
        return calls;
    }

    // Whether a page was requested from the server at exactly this path and query.
    bool PageRequested(const std::string& pathAndQuery) const
    {
        const std::vector<DemoServer::Request> requests = m_server->Requests();
        return std::any_of(requests.begin(), requests.end(),
                           [&](const DemoServer::Request& request) { return request.path == pathAndQuery; });
    }

    static std::string SessionId() { return CConfigData::GetInstance()->GetSessionId(); }

    static QList<CVelmoView*> Views(CMainFrame* frame)
    {
        QList<CVelmoView*> views;
        for (CChildFrame* tab : Tabs(frame)) {
            if (tab && tab->GetActiveView())
                views.append(tab->GetActiveView());
        }
        return views;
    }

    static CVelmoView* ActiveView(CMainFrame* frame)
    {
        CChildFrame* tab = ActiveTab(frame);
        return tab ? tab->GetActiveView() : nullptr;
    }

private:
    std::string RelayAddress() const { return "127.0.0.1:" + std::to_string(m_relay->Port()); }

    QTemporaryDir m_folder;
    std::unique_ptr<DemoServer> m_server;
    std::unique_ptr<TcpRelay> m_relay;
};

// Starts the client as the user does, logging in at the login dialog with the demo account:
// the main window, or null when the client did not get that far.
inline CMainFrame* LoggedInMainFrame(CVelmoApp& app, ModalUser& user)
{
    user.LogIn();
    if (!app.InitInstance() || !user.Done())
        return nullptr;
    return app.MainFrame();
}
