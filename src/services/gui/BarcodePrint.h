#pragma once

#include <QDialog>
#include <QString>

#include <string_view>

class QLineEdit;
class QPainter;

// Prints one Code 128 barcode with its text below it on a printer the user picks; stays open
// for the next one.
class CBarcodePrint : public QDialog {
    Q_OBJECT
public:
    explicit CBarcodePrint(QWidget* parent = nullptr);

private:
    void OnPrint();
    void DrawBarcode(QPainter& painter, std::string_view encoded) const;
    void ShowMessage(const char* text);

    QLineEdit* m_barcodeEdit;
    QString m_barcodeText;
    // Printer dots per millimetre, set for each print.
    float m_scale = 0;
};
