#pragma once

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <stdexcept>

// What the private CUPS of the test run (tools/cups/start-cups.sh) printed: each cups-pdf
// printer writes its jobs as PDF files into $VELMO_CUPS_PDF_DIR/<PRINTER>/.
namespace CupsOutput {

inline QDir PrinterFolder(const QString& printer)
{
    const QByteArray root = qgetenv("VELMO_CUPS_PDF_DIR");
    if (root.isEmpty() || qgetenv("CUPS_SERVER").isEmpty())
        throw std::runtime_error("no private CUPS: run tools/cups/start-cups.sh DIR and source DIR/env");
    return QDir(QString::fromLocal8Bit(root) + QLatin1Char('/') + printer);
}

// The PDF files printer has written so far, oldest first.
inline QStringList Printed(const QString& printer)
{
    QStringList paths;
    const QDir folder = PrinterFolder(printer);
    for (const QFileInfo& file :
         folder.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed))
        paths << file.absoluteFilePath();
    return paths;
}

inline QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The size of the file's first page in points; empty when it cannot be read.
inline QSizeF PageSize(const QString& pdf)
{
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(Run("pdfinfo", {pdf}));
    return size.hasMatch() ? QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble()) : QSizeF();
}

inline QString Text(const QString& pdf) { return Run("pdftotext", {pdf, QStringLiteral("-")}); }

} // namespace CupsOutput
