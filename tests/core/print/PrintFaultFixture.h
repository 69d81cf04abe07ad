#pragma once

#include "config/ConfigData.h"
#include "services/print/PrintResult.h"

#include "PdfPrintingFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

// Printing while some part of the machine is missing. Each test changes a variable of the
// environment and puts it back through ScopedVariable.
class PrintFaultTest : public PdfPrintingFixture {
protected:
    void SetUp() override
    {
        PdfPrintingFixture::SetUp();
        TestFolder::Write(m_folder.File("VelmoConfig.cfg"),
                          "[RunTimeInfo]\r\nLabelPrinterName=LABEL\r\nBillPrinterName=BILL\r\nDocPrinterName=A4\r\n");
        CConfigData::LoadFromFile();
    }

    // Sets a variable of this process's environment, or removes it for nothing, and puts
    // back the old value when it goes.
    class ScopedVariable {
    public:
        ScopedVariable(const char* name, const std::optional<std::string>& value) : m_name(name)
        {
            if (const char* old = std::getenv(name))
                m_old = old;
            Set(value);
        }
        ~ScopedVariable() { Set(m_old); }
        ScopedVariable(const ScopedVariable&) = delete;
        ScopedVariable& operator=(const ScopedVariable&) = delete;

        void Set(const std::optional<std::string>& value) const
        {
            if (value)
                setenv(m_name, value->c_str(), 1);
            else
                unsetenv(m_name);
        }

    private:
        const char* m_name;
        std::optional<std::string> m_old;
    };

    // A label document of the demo back end showing text, 100 by 150 (300 by 450 points).
    static std::string LabelDocument(const std::string& text)
    {
        return s_server->Url("/pdf/doc.pdf?w=100&h=150&text=" + text);
    }

    static std::string FailureScript(const std::string& tag)
    {
        return "printLabelCallback('" + tag + "',0,'" + "打印失败" + "')";
    }
};
