#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <string>

class CPageServiceHost;
class CVelmoView;

// What one page asks of the client through window.velmo: printing documents, printing the
// page itself and importing a workbook. Every answer goes to this page alone, in the order
// asked, and only while it still shows a document that may use the client. Lives with its
// view, on the user-interface thread.
class CPageServices : public QObject {
    Q_OBJECT
public:
    // Longest upload address taken, in UTF-8 bytes; a longer one is refused, never cut.
    static constexpr std::size_t kMaxUploadUrlBytes = 4096;

    CPageServices(CVelmoView* view, CPageServiceHost& host);

    // Queues a print of the PDF at url on the printer for printerKind; the page hears of it
    // through printLabelCallback.
    void PrintDocumentCallBack(const QString& url, const QString& printerKind, int width, int height,
                               const QString& tag);
    // Prints this page, its print dialog confirmed by itself; one at a time.
    void PrintPageCallBack();
    // Lets the user pick a workbook whose rows go to uploadUrl, rowsPerChunk at a time; one
    // import at a time, further calls meanwhile are ignored.
    void ImportSheetCallBack(const QString& uploadUrl, int rowsPerChunk);

    // Runs the UTF-8 script in page's document. Any thread may call it; it runs on the
    // user-interface thread, after the scripts asked for before it. Dropped, and logged,
    // when the page has gone or shows a document that may not use the client by then.
    static void RunPageScript(const QPointer<CPageServices>& page, const std::string& script);

private:
    void RunScriptNow(const std::string& script) const;

    QPointer<CVelmoView> m_view;
    CPageServiceHost& m_host;
    bool m_importing = false;
};
