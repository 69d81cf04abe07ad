#pragma once

#include "config/ConfigData.h"
#include "config/IniFile.h"
#include "platform/ChildProcess.h"

#include "DemoServer.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

// Printing as the print worker does it, with the demo back end serving the documents and
// the configuration file in the test's own folder. The temporary PDF folder belongs to this
// process alone, so that its emptiness after each test means that printing left nothing.
class PdfPrintingFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_temp = SharedTemp() / ("velmo-print-" + std::to_string(getpid()));
        std::filesystem::create_directories(s_temp);
        setenv("TMPDIR", s_temp.c_str(), 1);
        unsetenv("XDG_RUNTIME_DIR");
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

    void SetUp() override
    {
        ASSERT_TRUE(s_server) << s_serverError;
        m_pdfFolder = CConfigData::GetInstance()->GetTempPathA();
        ASSERT_EQ(m_pdfFolder, (s_temp / ("velmo-" + std::to_string(geteuid())) / "pdfdownload").string() + "/");
        CIniFile::GetInstance().SetFileName(m_folder.File("VelmoConfig.cfg"));
    }

    void TearDown() override
    {
        const std::vector<std::string> left = TestFolder::NamesIn(m_pdfFolder);
        EXPECT_TRUE(left.empty()) << "left in the temporary PDF folder: " << left.front();
        for (const std::string& name : left)
            std::filesystem::remove_all(m_pdfFolder + name); // not to blame the next test
    }

    // Text that only this test prints.
    static std::string UniqueText(const std::string& what)
    {
        static int counter = 0;
        return "VELMO" + what + std::to_string(getpid()) + "N" + std::to_string(++counter);
    }

    // What pdftotext reads in a printed file, through a scratch file.
    std::string PdfText(const std::string& pdf) const
    {
        const std::string scratch = m_folder.File("text");
        return ChildProcess::Run("pdftotext", {"-q", pdf, scratch}, std::chrono::seconds(60)).Succeeded()
            ? TestFolder::Read(scratch)
            : "";
    }

    // The file that printer has written under pdfRoot (a private CUPS's VELMO_CUPS_PDF_DIR)
    // with text on it; empty when there is none. The newest jobs are looked at first.
    std::string FindPrinted(const std::string& pdfRoot, const std::string& printer, const std::string& text) const
    {
        std::vector<std::pair<long, std::string>> jobs;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(pdfRoot) / printer, error)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".pdf")
                jobs.emplace_back(name.starts_with("job_") ? std::atol(name.c_str() + 4) : 0, entry.path().string());
        }
        std::sort(jobs.rbegin(), jobs.rend());
        for (const auto& [number, file] : jobs) {
            if (PdfText(file).find(text) != std::string::npos)
                return file;
        }
        return {};
    }

    // The temporary folder this process was started with.
    static const std::filesystem::path& SharedTemp()
    {
        static const std::filesystem::path folder = std::filesystem::temp_directory_path();
        return folder;
    }

    static inline std::filesystem::path s_temp;
    static inline std::unique_ptr<DemoServer> s_server;
    static inline std::string s_serverError;
    TestFolder m_folder;
    std::string m_pdfFolder;
};
