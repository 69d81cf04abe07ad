/*
 * Builds three printer lists, fills them from the system's printers and selects the configured
 * ones. The constructor creates the widgets and then calls OnInitDialog, which needs them all.
 * Saving goes through OnOK, which stores the three choices and closes the dialog as accepted;
 * cancelling stores nothing.
 */
#include "services/gui/SetupDialog.h"

#include "config/ConfigData.h"
#include "libs/UserMessage.h"
#include "services/print/PrinterChoice.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace {

QComboBox* AddPrinterRow(QFormLayout* rows, const char* label, const char* objectName)
{
    // Made without a parent; addRow gives it to the group box that owns the form layout, which
    // then deletes it.
    auto* list = new QComboBox;
    list->setObjectName(objectName);
    list->setMinimumWidth(320);
    rows->addRow(QString::fromUtf8(label), list);
    return list;
}

// The index found in entries is used in list, so both must hold the same names in the same order.
// With three printers and the third configured, index 0 is replaced by 2; a configured name that
// is not found leaves the first one selected. Without printers nothing is selected.
void Preselect(QComboBox* list, const std::vector<std::string>& entries, const std::string& configured)
{
    list->setCurrentIndex(entries.empty() ? -1 : 0);
    if (configured.empty())
        return;
    if (const int index = FindPrinterEntry(entries, configured); index >= 0)
        list->setCurrentIndex(index);
}

// Empty when nothing is selected, as on a system without printers.
std::string SelectedName(const QComboBox* list) { return list->currentText().toStdString(); }

} // namespace

CSetupDialog::CSetupDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("setupDialog");
    setWindowTitle(QString::fromUtf8("设置"));

    auto* group = new QGroupBox(QString::fromUtf8("打印机选择"));
    auto* rows = new QFormLayout(group);
    m_docPrinter = AddPrinterRow(rows, "A4文档打印机:", "docPrinter");
    m_billPrinter = AddPrinterRow(rows, "单据打印机:", "billPrinter");
    m_labelPrinter = AddPrinterRow(rows, "标签打印机:", "labelPrinter");

    auto* buttons = new QDialogButtonBox;
    QPushButton* save = buttons->addButton(QString::fromUtf8("保存"), QDialogButtonBox::AcceptRole);
    save->setObjectName("saveButton");
    // Enter saves, too.
    save->setDefault(true);
    QPushButton* cancel = buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("cancelButton");
    connect(save, &QPushButton::clicked, this, &CSetupDialog::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);

    OnInitDialog();
}

void CSetupDialog::OnInitDialog()
{
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        names.push_back(name.toStdString());
    // Sorted before the lists are filled, because Preselect relies on their common order.
    SortPrinterNames(names);
    for (QComboBox* list : {m_docPrinter, m_billPrinter, m_labelPrinter}) {
        for (const std::string& name : names)
            list->addItem(QString::fromStdString(name));
    }

    const CConfigData* config = CConfigData::GetInstance();
    Preselect(m_billPrinter, names, config->GetBillPrinter());
    Preselect(m_labelPrinter, names, config->GetLabelPrinter());
    Preselect(m_docPrinter, names, config->GetDocPrinter());
}

void CSetupDialog::OnOK()
{
    // The names are kept in locals so that the pointers passed below stay valid. SavePrinters
    // takes label, bill, document, and the compiler would not notice two of them swapped.
    const std::string label = SelectedName(m_labelPrinter);
    const std::string bill = SelectedName(m_billPrinter);
    const std::string doc = SelectedName(m_docPrinter);
    // The choice holds for this run even when the file cannot keep it.
    if (!CConfigData::SavePrinters(label.c_str(), bill.c_str(), doc.c_str())) {
        UserMessage::Show(this, QString::fromUtf8("配置文件保存失败！"));
    }
    accept();
}
