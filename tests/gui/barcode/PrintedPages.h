#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

// What a cups-pdf printer of the private CUPS (tools/cups/start-cups.sh) has printed, and
// the pages read back as a scanner and a ruler would: rendered with pdftoppm, decoded with
// zbarimg, measured in pixels.
class PrintedPages {
public:
    explicit PrintedPages(const QString& printer)
        : m_printer(printer), m_folder(qEnvironmentVariable("VELMO_CUPS_PDF_DIR") + "/" + printer)
    {
    }

    static bool CupsIsSet()
    {
        return qEnvironmentVariableIsSet("CUPS_SERVER") && qEnvironmentVariableIsSet("VELMO_CUPS_PDF_DIR");
    }

    QStringList Pdfs() const
    {
        QStringList paths;
        for (const QFileInfo& file : QDir(m_folder).entryInfoList({"*.pdf"}, QDir::Files))
            paths << file.absoluteFilePath();
        return paths;
    }

    // Jobs the printer has had, finished or not.
    int JobCount() const { return Lines(Run("lpstat", {"-W", "all", "-o", m_printer})).size(); }
    bool Idle() const { return Lines(Run("lpstat", {"-o", m_printer})).isEmpty(); }

    // The PDFs that came since before was taken, once every job has ended.
    QStringList NewSince(const QStringList& before) const
    {
        if (!Idle())
            return {};
        QStringList added;
        for (const QString& path : Pdfs()) {
            if (!before.contains(path))
                added << path;
        }
        return added;
    }

    static int PageCount(const QString& pdf)
    {
        for (const QString& line : Lines(Run("pdfinfo", {pdf}))) {
            if (line.startsWith("Pages:"))
                return line.mid(6).trimmed().toInt();
        }
        return -1;
    }

    // The first page in grey, without smoothing, so that every edge falls on a pixel.
    QImage Render(const QString& pdf, int dpi)
    {
        const QString base = m_work.filePath(QString("page-%1").arg(++m_rendered));
        Run("pdftoppm", {"-r", QString::number(dpi), "-f", "1", "-singlefile", "-gray", "-aa", "no",
                         "-aaVector", "no", "-png", pdf, base});
        return QImage(base + ".png").convertToFormat(QImage::Format_Grayscale8);
    }

    // The raw texts of the symbols zbarimg finds on the image.
    QStringList Decode(const QImage& page)
    {
        const QString path = m_work.filePath(QString("scan-%1.png").arg(++m_rendered));
        page.save(path);
        return Lines(Run("zbarimg", {"--raw", "-q", "--nodbus", path}));
    }

    static QByteArray Run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(60000);
        return process.readAllStandardOutput();
    }

private:
    static QStringList Lines(const QByteArray& output)
    {
        QStringList lines = QString::fromLatin1(output).split('\n');
        lines.removeAll(QString());
        return lines;
    }

    QString m_printer;
    QString m_folder;
    QTemporaryDir m_work;
    int m_rendered = 0;
};

// The bars found on a rendered page: where the first bar starts, how high it is, and the
// widths of the bars and spaces along a line through the middle, left to right.
struct MeasuredBars {
    QPoint topLeft{-1, -1};
    int height = 0;
    std::vector<int> widths;

    static MeasuredBars On(const QImage& page)
    {
        auto dark = [&page](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
        MeasuredBars bars;
        for (int y = 0; y < page.height() && bars.topLeft.y() < 0; ++y) {
            for (int x = 0; x < page.width(); ++x) {
                if (dark(x, y)) {
                    bars.topLeft = QPoint(x, y);
                    break;
                }
            }
        }
        if (bars.topLeft.y() < 0)
            return bars;
        while (bars.topLeft.y() + bars.height < page.height() && dark(bars.topLeft.x(), bars.topLeft.y() + bars.height))
            ++bars.height;
        const int y = bars.topLeft.y() + bars.height / 2;
        int lastDark = bars.topLeft.x();
        for (int x = bars.topLeft.x(); x < page.width(); ++x) {
            if (dark(x, y))
                lastDark = x;
        }
        int run = 0;
        bool runDark = true;
        for (int x = bars.topLeft.x(); x <= lastDark; ++x) {
            if (dark(x, y) != runDark) {
                bars.widths.push_back(run);
                run = 0;
                runDark = !runDark;
            }
            ++run;
        }
        bars.widths.push_back(run);
        return bars;
    }
};

inline int DarkPixels(const QImage& page, const QRect& area)
{
    int count = 0;
    const QRect inside = area.intersected(page.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += qGray(page.pixel(x, y)) < 128;
    }
    return count;
}
