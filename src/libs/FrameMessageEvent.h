#pragma once

#include <QEvent>

#include <string>
#include <utility>

// What the libraries and other components given the main window ask of it (send or post
// to it; the event type is the message number). The text is UTF-8 and belongs to the
// event.
inline constexpr QEvent::Type WM_SEARCH_TEXT = static_cast<QEvent::Type>(1691);   // text: what to search for
inline constexpr QEvent::Type WM_OPEN_URL = static_cast<QEvent::Type>(1692);      // text: address, loaded as it is
inline constexpr QEvent::Type WM_NEW_PAGE = static_cast<QEvent::Type>(1693);      // no text: a blank page
inline constexpr QEvent::Type WM_OPEN_PAGE_URL = static_cast<QEvent::Type>(1924); // text: address, with the session id (server origins);
                                                                                  // empty: nothing happens

class FrameMessageEvent : public QEvent {
public:
    explicit FrameMessageEvent(QEvent::Type message, std::string text = {})
        : QEvent(message), m_text(std::move(text))
    {
    }

    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};
