#pragma once

#include <QEvent>

#include <string>
#include <utility>

// What a browser tells the page view it belongs to (the widget given to
// ClientHandler::SetMainHwnd). Posted, so the view handles it after the page's own
// signal has returned; the event type is the message number.
inline constexpr QEvent::Type WM_PAGE_TITLE = static_cast<QEvent::Type>(14082);    // text: the page's title
inline constexpr QEvent::Type WM_PAGE_OPEN_URL = static_cast<QEvent::Type>(14086); // text: address to open in a new tab
inline constexpr QEvent::Type WM_PAGE_CLOSE = static_cast<QEvent::Type>(14087);    // the page asks to close its tab

class PageMessageEvent : public QEvent {
public:
    explicit PageMessageEvent(QEvent::Type message, std::string text = {})
        : QEvent(message), m_text(std::move(text))
    {
    }

    // UTF-8; empty for WM_PAGE_CLOSE.
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};
