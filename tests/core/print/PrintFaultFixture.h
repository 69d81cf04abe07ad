#pragma once

#include "config/ConfigData.h"
#include "config/IniFile.h"
#include "platform/ChildProcess.h"
#include "platform/CodePage.h"
#include "services/print/PrintResult.h"

#include "DemoServer.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

// Printing as the print worker does it, with the demo back end serving the documents, while
// some part of the machine is missing. Each test changes a variable of the environment and
// puts it back through ScopedVariable.
class PrintFaultTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The temporary PDF folder of this process alone, so that its emptiness means ours.
        s_temp = SharedTemp() / ("velmo-print-fault-" + std::to_string(getpid()));
        std::filesystem::create_directories(s_temp);
        setenv("TMPDIR", s_temp.c_str(), 1);
        CConfigData::InitPaths("velmo");
        try {
            s_server = std::make_unique<DemoServer>();
        } catch (const std::exception& error) {
            s_serverError = error.what();
        }
    }

    static void TearDownTestSuite()
    {
        s_server.reset();
        std::filesystem::remove_all(s_temp);
        setenv("TMPDIR", SharedTemp().c_str(), 1);
    }

    // The temporary folder this process was started with.
    static const std::filesystem::path& SharedTemp()
    {
        static const std::filesystem::path folder = std::filesystem::temp_directory_path();
        return folder;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_server) << s_serverError;
        m_pdfFolder = CConfigData::GetInstance()->GetTempPathA();
        CIniFile::GetInstance().SetFileName(m_folder.File("VelmoConfig.cfg"));
        TestFolder::Write(m_folder.File("VelmoConfig.cfg"),
                          "[RunTimeInfo]\r\nLabelPrinterName=LABEL\r\nBillPrinterName=BILL\r\nDocPrinterName=A4\r\n");
        CConfigData::LoadFromFile();
    }

    void TearDown() override
    {
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(m_pdfFolder))
            left.push_back(entry.path().filename().string());
        EXPECT_TRUE(left.empty()) << "left in the temporary PDF folder: " << left.front();
        for (const std::string& name : left)
            std::filesystem::remove_all(m_pdfFolder + name);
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

    // Text that only this test prints.
    static std::string UniqueText(const std::string& what)
    {
        static int counter = 0;
        return "VELMO" + what + std::to_string(getpid()) + "N" + std::to_string(++counter);
    }

    static std::string FailureScript(const std::string& tag)
    {
        return "printLabelCallback('" + tag + "',0,'" + CodePage::Utf8ToAnsi("打印失败") + "')";
    }

    // Waits for the file that printer has written under pdfRoot (the private CUPS's
    // VELMO_CUPS_PDF_DIR) with text on it; empty when none comes.
    std::string WaitForPrinted(const std::string& pdfRoot, const std::string& printer, const std::string& text)
    {
        using namespace std::chrono_literals;
        const std::string scratch = m_folder.File("text");
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(pdfRoot) / printer, error)) {
                if (entry.path().extension() == ".pdf"
                    && ChildProcess::Run("pdftotext", {"-q", entry.path().string(), scratch}, 60s).Succeeded()
                    && TestFolder::Read(scratch).find(text) != std::string::npos)
                    return entry.path().string();
            }
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }

    static inline std::filesystem::path s_temp;
    static inline std::unique_ptr<DemoServer> s_server;
    static inline std::string s_serverError;
    TestFolder m_folder;
    std::string m_pdfFolder;
};
