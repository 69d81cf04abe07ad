#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class CVelmoView;

// The document behind one page tab. It holds no page data; it carries the tab's title and
// decides whether the tab may close.
class CVelmoDoc : public QObject {
    Q_OBJECT
public:
    CVelmoDoc() = default;
    // A document that goes with its tab without having been closed (the main window went)
    // is an open page no longer.
    ~CVelmoDoc() override;

    bool OnNewDocument();
    // Closes the document with its tab and view, unless it is the last page (kept open
    // while the main window is visible, replaced by a fresh main page while it is hidden).
    void OnCloseDocument();

    void SetTitle(const QString& title);
    QString GetTitle() const { return m_title; }

    void SetView(CVelmoView* view);
    CVelmoView* GetFirstView() const;

    // When true, closing skips the last-page rule.
    bool m_bForceClose = false;

signals:
    void TitleChanged(const QString& title);
    // Closed: its tab and view go.
    void Closed();
    // The last page, closed while the main window is hidden, asks to be replaced by a
    // fresh main page.
    void ReplaceRequested();

private:
    void Uncount();

    QPointer<CVelmoView> m_view;
    QString m_title;
    bool m_counted = false;
};
