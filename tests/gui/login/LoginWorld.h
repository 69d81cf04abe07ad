#pragma once

#include "DemoServer.h"
#include "config/ConfigData.h"
#include "config/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// One test's world: a fresh working folder made current, its own demo back end, and a
// "VelmoConfig.cfg" for that server (plus extra lines) read in as the client does at start.
class LoginWorld {
public:
    explicit LoginWorld(const std::vector<std::string>& serverArguments = {}, const std::string& extraConfig = "")
    {
        if (!m_folder.isValid() || !QDir::setCurrent(m_folder.path()))
            throw std::runtime_error("no working folder");
        m_server = std::make_unique<DemoServer>(serverArguments);
        QFile config("VelmoConfig.cfg");
        if (!config.open(QIODevice::WriteOnly))
            throw std::runtime_error("no configuration file");
        config.write(QByteArray::fromStdString(m_server->ClientConfig() + extraConfig));
        config.close();

        CIniFile::GetInstance().SetFileName("VelmoConfig.cfg");
        if (CIniFile::GetInstance().Load())
            CConfigData::LoadFromFile();
        CConfigData::ComposeInterfaceUrl();
        CConfigData::InitPaths((m_folder.path() + "/velmo").toLocal8Bit().constData());
        for (const std::string& folder : {std::string("./bgImg/"), CConfigData::GetInstance()->GetUpdatePath()})
            QDir().mkpath(QString::fromStdString(folder));
    }

    ~LoginWorld() { QDir::setCurrent(m_previous); }
    LoginWorld(const LoginWorld&) = delete;
    LoginWorld& operator=(const LoginWorld&) = delete;

    DemoServer& Server() { return *m_server; }
    QString Folder() const { return m_folder.path(); }

    static QByteArray ConfigText()
    {
        QFile config("VelmoConfig.cfg");
        return config.open(QIODevice::ReadOnly) ? config.readAll() : QByteArray();
    }

    // Requests that reached the server at exactly this path, of any method.
    int RequestsTo(const std::string& path) const
    {
        int count = 0;
        for (const DemoServer::Request& request : m_server->Requests())
            count += request.path == path;
        return count;
    }

    // Interface calls of one function ("func=user.login") that reached the server.
    int CallsOf(const std::string& function) const
    {
        int count = 0;
        for (const std::string& body : m_server->InterfaceBodies())
            count += body.find("func=" + function) != std::string::npos;
        return count;
    }

private:
    QString m_previous = QDir::currentPath();
    QTemporaryDir m_folder;
    std::unique_ptr<DemoServer> m_server;
};
