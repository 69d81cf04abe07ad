#pragma once

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <stdexcept>
#include <utility>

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

// The PDF files printer has finished so far, in the order of their jobs. A file being
// written is not readable by others yet: cups-pdf opens it up when the job is done.
inline QStringList Printed(const QString& printer)
{
    QList<std::pair<int, QString>> jobs;
    const QRegularExpression jobNumber(QStringLiteral("^job_(\\d+)"));
    for (const QFileInfo& file : PrinterFolder(printer).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files)) {
        if (file.permissions() & QFileDevice::ReadOther)
            jobs.append({jobNumber.match(file.fileName()).captured(1).toInt(), file.absoluteFilePath()});
    }
    std::sort(jobs.begin(), jobs.end());
    QStringList paths;
    for (const auto& job : jobs)
        paths << job.second;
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

// The share of dark pixels on the file's first page, rendered at 20 dpi; 0 when it cannot be.
inline double DarkShare(const QString& pdf)
{
    QProcess render;
    render.start("pdftoppm", {"-r", "20", "-gray", "-singlefile", pdf});
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return 0;
    const QImage page = QImage::fromData(render.readAllStandardOutput());
    if (page.isNull())
        return 0;
    qint64 dark = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 64;
    }
    return double(dark) / (double(page.width()) * page.height());
}

} // namespace CupsOutput
