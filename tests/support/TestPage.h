#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QUrl>

#include <string>

// Writes a UTF-8 page with this head and body (an empty body when none is given) into
// folder and returns its file address, or nothing when it cannot be written.
inline std::string WriteTestPage(const QString& folder, const QString& name, const QString& head, const QString& body)
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">%1</head>%2</html>")
                   .arg(head, body.isEmpty() ? QStringLiteral("<body></body>") : body)
                   .toUtf8());
    return QUrl::fromLocalFile(file.fileName()).toEncoded().toStdString();
}
