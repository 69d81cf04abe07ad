/*
 * Shows notices as popups stacked upwards from the lower right corner of the screen, the oldest
 * lowest. A new notice joins a queue and moves to the shown list once there is room for it. When a
 * popup is destroyed the stack is laid out again, which closes the gap and lets waiting notices
 * in. A popup's request to open its address is posted to the main window.
 */
#include "libs/NoxtelInterface.h"

#include "libs/FrameMessageEvent.h"
#include "libs/NoxtelPopup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace {

NoxtelInterface* g_instance = nullptr;

constexpr int kMargin = 8;
constexpr int kSpacing = 6;

} // namespace

NoxtelInterface* NoxtelInterface::GetInstance()
{
    if (!g_instance)
        g_instance = new NoxtelInterface;
    return g_instance;
}

NoxtelInterface::~NoxtelInterface()
{
    if (g_instance == this)
        g_instance = nullptr;
    // Emptied first: each deletion reports back through OnPopupGone.
    const std::vector<NoxtelPopup*> shown = std::exchange(m_shown, {});
    const std::deque<NoxtelPopup*> waiting = std::exchange(m_waiting, {});
    for (NoxtelPopup* popup : shown)
        delete popup;
    for (NoxtelPopup* popup : waiting)
        delete popup;
}

int NoxtelInterface::InitMessageInterface(QWidget* mainWindow)
{
    m_mainWindow = mainWindow;
    return 0;
}

int NoxtelInterface::AddMessage(const std::string& title, const std::string& content, const std::string& url,
                                const std::string& type)
{
    auto* popup = new NoxtelPopup(QString::fromStdString(title), QString::fromStdString(content), url,
                                  QString::fromStdString(type));
    connect(popup, &NoxtelPopup::OpenRequested, this, &NoxtelInterface::OnOpenRequested);
    connect(popup, &QObject::destroyed, this, &NoxtelInterface::OnPopupGone);
    m_waiting.push_back(popup);
    Arrange();
    return 0;
}

void NoxtelInterface::OnOpenRequested(const std::string& url)
{
    if (m_mainWindow)
        QCoreApplication::postEvent(m_mainWindow, new FrameMessageEvent(WM_OPEN_PAGE_URL, url));
}

void NoxtelInterface::OnPopupGone(QObject* popup)
{
    // The popup is already down to its QObject part here, so its address is compared and nothing
    // of it is called.
    std::erase(m_shown, popup);
    std::erase(m_waiting, popup);
    Arrange();
}

void NoxtelInterface::Arrange()
{
    QScreen* screen = m_mainWindow ? m_mainWindow->screen() : QGuiApplication::primaryScreen();
    // Without a screen, notices stay queued until the next call.
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int right = area.right() - kMargin;
    int bottom = area.bottom() - kMargin;
    auto place = [&](NoxtelPopup* popup) {
        // QRect's right and bottom are the last pixels inside, hence the + 1. With a 1920 by 1080
        // area at 0,0, right is 1911 and a popup 300 wide starts at 1612; bottom is 1071, and
        // above a popup 100 high the next one ends at 965, leaving 6 rows free.
        popup->move(right - popup->width() + 1, bottom - popup->height() + 1);
        bottom -= popup->height() + kSpacing;
    };
    for (NoxtelPopup* popup : m_shown)
        place(popup);
    // Stops at the first notice that does not fit, so a smaller one behind it cannot overtake.
    while (!m_waiting.empty()) {
        NoxtelPopup* popup = m_waiting.front();
        popup->FitHeight();
        // A notice taller than the whole screen still shows when it is alone.
        if (!m_shown.empty() && bottom - popup->height() + 1 < area.top() + kMargin)
            break;
        m_waiting.pop_front();
        m_shown.push_back(popup);
        place(popup);
        popup->show();
    }
}
