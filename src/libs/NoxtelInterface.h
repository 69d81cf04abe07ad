#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <string>
#include <vector>

class NoxtelPopup;

// Desktop notices for the user: each message becomes a small popup at the bottom right of
// the screen, the first nearest the corner and later ones stacked above it. Notices that
// do not fit wait until earlier ones have gone. User-interface thread only.
class NoxtelInterface : public QObject {
    Q_OBJECT
public:
    // The one instance, made on first use; deleting it closes every notice.
    static NoxtelInterface* GetInstance();
    ~NoxtelInterface() override;

    // The window that a click on a notice with an address asks to open that address as a
    // page. Returns 0.
    int InitMessageInterface(QWidget* mainWindow);

    // Shows one notice; texts are UTF-8. Returns 0.
    int AddMessage(const std::string& title, const std::string& content, const std::string& url,
                   const std::string& type);

private:
    NoxtelInterface() = default;

    void OnOpenRequested(const std::string& url);
    void OnPopupGone(QObject* popup);
    // Shows waiting notices while they fit and puts every shown one in its place.
    void Arrange();

    QPointer<QWidget> m_mainWindow;
    std::vector<NoxtelPopup*> m_shown;
    std::deque<NoxtelPopup*> m_waiting;
};
