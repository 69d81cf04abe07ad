#include "services/gui/BarcodePrint.h"

#include "libs/UserMessage.h"
#include "platform/PrinterResolution.h"
#include "services/barcode/Code128.h"
#include "services/gui/PrintConfirmation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace {

constexpr float kMillimetresPerInch = 25.4f;
constexpr float kModuleMillimetres = 0.35f;
constexpr float kBarHeightMillimetres = 16.0f;
constexpr float kTextHeightMillimetres = 4.0f;
// Dots from the printable area's left and top edges to the first bar.
constexpr int kOrigin = 20;

int Width(char digit) { return digit - '0'; }

} // namespace

CBarcodePrint::CBarcodePrint(QWidget* parent) : QDialog(parent)
{
    setObjectName("barcodePrint");
    setWindowTitle(QString::fromUtf8("条码打印"));

    m_barcodeEdit = new QLineEdit;
    m_barcodeEdit->setObjectName("barcodeEdit");
    auto* printButton = new QPushButton(QString::fromUtf8("打印"));
    printButton->setObjectName("printButton");
    printButton->setDefault(true);
    auto* exitButton = new QPushButton(QString::fromUtf8("退出"));
    exitButton->setObjectName("exitButton");
    exitButton->setAutoDefault(false);
    connect(printButton, &QPushButton::clicked, this, &CBarcodePrint::OnPrint);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* textRow = new QHBoxLayout;
    textRow->addWidget(new QLabel(QString::fromUtf8("条码：")));
    textRow->addWidget(m_barcodeEdit, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(printButton);
    buttonRow->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(textRow);
    layout->addStretch();
    layout->addLayout(buttonRow);
    resize(370, 146);
}

void CBarcodePrint::OnPrint()
{
    m_barcodeText = m_barcodeEdit->text();

    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QString::fromUtf8("打印"));
    StartPrintConfirmation(&dialog);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies);
    if (dialog.exec() != QDialog::Accepted) {
        ShowMessage("打印错误。");
        return;
    }

    // Paint in the chosen printer's own dots where the engine does not already.
    if (const int dpi = PrinterResolution::DotsPerInch(printer.printerName().toStdString()); dpi > 0)
        printer.setResolution(dpi);
    m_scale = static_cast<float>(printer.resolution()) / kMillimetresPerInch;
    printer.setDocName(UserMessage::Title());

    // Checked before the document starts: a document once started cannot be abandoned
    // here, and would come out as a blank page. Any character outside ASCII is UTF-8 bytes
    // above 127, so it is refused.
    const std::string text = m_barcodeText.toStdString();
    if (!CCode128::IsEncodable(text)) {
        ShowMessage("输入非法字符");
        return;
    }
    std::string encoded;
    if (CCode128::Encode(text, encoded) != 0) {
        ShowMessage("编码错误");
        return;
    }

    QPainter painter;
    if (!painter.begin(&printer)) {
        ShowMessage("StartDoc error");
        return;
    }
    DrawBarcode(painter, encoded);
    painter.end();
}

void CBarcodePrint::DrawBarcode(QPainter& painter, std::string_view encoded) const
{
    // Below 73 dpi 0.35 mm is less than a dot: one dot keeps the bars drawn.
    const int module = std::max(1, static_cast<int>(m_scale * kModuleMillimetres));
    const int barHeight = static_cast<int>(m_scale * kBarHeightMillimetres);

    // Bar and space widths in pairs; the stop pattern ends on a bar of its own.
    int x = kOrigin;
    for (std::size_t i = 0; i < encoded.size(); i += 2) {
        const int bar = Width(encoded[i]) * module;
        painter.fillRect(x, kOrigin, bar, barHeight, Qt::black);
        x += bar;
        if (i + 1 < encoded.size())
            x += Width(encoded[i + 1]) * module;
    }

    const int textTop = kOrigin + barHeight;
    const int textRight = static_cast<int>(m_scale * kTextHeightMillimetres * static_cast<float>(m_barcodeText.size()));
    const int textBottom = static_cast<int>(static_cast<float>(textTop) + m_scale * kTextHeightMillimetres);
    painter.drawText(QRect(0, textTop, textRight, textBottom - textTop), Qt::AlignLeft | Qt::AlignTop, m_barcodeText);
}

void CBarcodePrint::ShowMessage(const char* text)
{
    UserMessage::Show(this, QString::fromUtf8(text));
}
