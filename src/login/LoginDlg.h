#pragma once

#include "net/TransferCancel.h"

#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QSize>

#include <string>
#include <thread>

class QImage;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The modal dialog in which the user logs in. exec() gives Accepted after a successful
// login and Rejected when the user closes it or an update package has been started.
// At its first opening of a run (checkForUpdate) it asks the server for a newer client and
// fetches its background picture, both on a thread of their own while the user may type.
class CLoginDlg : public QDialog {
    Q_OBJECT
public:
    explicit CLoginDlg(bool checkForUpdate, QWidget* parent = nullptr);
    // Ends a running update and waits for its thread, which refers to the dialog until it ends.
    ~CLoginDlg() override;

    // The last login reply, GBK; the caller reads menus, settings and notices from it.
    const std::string& ReplyText() const;
    // True once the opening is over: the version check answered (with its message or offer,
    // and the user's answer) and the background picture shown.
    bool IsOpeningSettled() const;

    void setVisible(bool visible) override;
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void CreateControls();
    void OnInitDialog();
    void StartOpening();
    void OnVersionChecked(bool newer, const QString& message);
    void ShowBackground(const QImage& picture);
    void OnLogin();
    bool LoginRequest(const std::string& account, const std::string& password);
    void OnNetSetup();
    void StartUpdate();
    void SetUpdateProgress(int percent);
    void RestoreFromUpdate(const QString& message);
    void ShowMessage(const QString& text);

    std::string m_replyText;
    QSize m_savedSize;
    bool m_checkForUpdate;
    bool m_opened = false;
    bool m_checkSettled = false;
    bool m_pictureSettled = false;
    bool m_dragging = false;
    QPoint m_dragStart;
    QPixmap m_background;
    // Closing the dialog gives up the opening's check and picture, and the update: their
    // requests end at once.
    CTransferCancel m_openingCancel;
    CTransferCancel m_updateCancel;
    // After the cancels, so that they are stopped, which cancels, and joined first.
    std::jthread m_openingThread;
    std::jthread m_updateThread;

    QLineEdit* m_account = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_loginButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_netButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_version = nullptr;
};
