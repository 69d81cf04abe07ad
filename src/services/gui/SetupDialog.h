#pragma once

#include <QDialog>

class QComboBox;

// The printer settings: the A4 document, bill and label printers, chosen from the printers
// the system knows and saved in the configuration file.
class CSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit CSetupDialog(QWidget* parent = nullptr);

private:
    void OnInitDialog();
    void OnOK();

    QComboBox* m_docPrinter;
    QComboBox* m_billPrinter;
    QComboBox* m_labelPrinter;
};
