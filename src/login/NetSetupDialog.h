#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// Asks for the server address. OK takes the text as typed into ServerUrl(); Cancel
// leaves it as given.
class CNetSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit CNetSetupDialog(const QString& serverUrl, QWidget* parent = nullptr);

    const QString& ServerUrl() const { return m_serverUrl; }

    void accept() override;

private:
    QString m_serverUrl;
    QLineEdit* m_address;
};
