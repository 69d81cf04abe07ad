#pragma once

#include <QFrame>
#include <QTimer>

#include <string>

class QEnterEvent;

// One desktop notice: an icon for its type, the title and the content. It closes (and
// deletes itself) after some seconds on screen, when its close button is pressed, or
// when it is clicked; a click on a notice with an address asks for that address first.
class NoxtelPopup : public QFrame {
    Q_OBJECT
public:
    // Texts as the server sent them; url is handed on unchanged.
    NoxtelPopup(const QString& title, const QString& content, std::string url, const QString& type);

    // Takes the height its texts need at its fixed width.
    void FitHeight();

    static constexpr int kShownMilliseconds = 10000;

signals:
    void OpenRequested(const std::string& url);

protected:
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The pointer resting on the notice keeps it on screen.
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::string m_url;
    QTimer m_hideTimer;
};
