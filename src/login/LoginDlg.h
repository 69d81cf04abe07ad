#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QRect>

#include <string>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The modal dialog in which the user logs in. exec() gives Accepted after a successful
// login and Rejected when the user closes it or an update package has been started.
class CLoginDlg : public QDialog {
    Q_OBJECT
public:
    explicit CLoginDlg(bool checkForUpdate, QWidget* parent = nullptr);
    ~CLoginDlg() override;

    // The last login reply, GBK; the caller reads menus, settings and notices from it.
    const std::string& ReplyText() const;

private:
    void CreateControls();

    std::string m_replyText;
    bool m_checkForUpdate;
    QLineEdit* m_account = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_loginButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_netButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_version = nullptr;
};
