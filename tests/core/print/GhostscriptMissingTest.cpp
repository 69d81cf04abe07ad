#include "services/print/PdfPrinting.h"
#include "services/print/PrintResult.h"

#include "PrintFaultFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono_literals;

// The first program of that name in PATH; empty when there is none.
std::string FindInPath(const std::string& name)
{
    std::istringstream folders(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path program = std::filesystem::path(folder) / name;
        if (access(program.c_str(), X_OK) == 0)
            return program.string();
    }
    return {};
}

class GhostscriptMissing : public PrintFaultTest {
protected:
    void SetUp() override
    {
        PrintFaultTest::SetUp();
        ASSERT_FALSE(std::getenv("CUPS_SERVER") == nullptr || std::getenv("VELMO_CUPS_PDF_DIR") == nullptr)
            << "no private CUPS: run tools/cups/start-cups.sh DIR and source DIR/env";
        ASSERT_FALSE(FindInPath("gs").empty()) << "no Ghostscript to take away";
        const std::string lp = FindInPath("lp");
        ASSERT_FALSE(lp.empty());
        std::filesystem::create_directory(m_programs);
        std::filesystem::create_symlink(lp, std::filesystem::path(m_programs) / "lp");
    }

    void Engine(const std::string& engine)
    {
        TestFolder::Write(m_folder.File("VelmoConfig.cfg"),
                          "[RunTimeInfo]\r\nLabelPrinterName=LABEL\r\n[Print]\r\nEngine=" + engine + "\r\n");
        CConfigData::LoadFromFile();
    }

    // PATH holds this folder alone: lp is there, gs is not.
    std::string m_programs = m_folder.File("programs");
};

// Through Ghostscript, without it the job fails at once and the page hears "打印失败";
// nothing stays in the temporary folder (the fixture checks); straight to CUPS, it prints
// with neither Ghostscript nor lp there; once Ghostscript is back, the next job prints
// through it.
TEST_F(GhostscriptMissing, JobFailsAndTheNextPrintsOnceItIsBack)
{
    Engine("ghostscript");
    {
        const ScopedVariable path("PATH", m_programs);
        const auto start = std::chrono::steady_clock::now();
        const PrintJob job = MakePrintJob(LabelDocument(UniqueText("NOGS")), "LABELPRINTER", 100, 150, "gs-missing");
        const PrintOutcome outcome = ProcessPrintJob(job, {});
        EXPECT_EQ(outcome, PrintOutcome::PrintFailed);
        EXPECT_EQ(PrintResultScript(job.tag, outcome), FailureScript("gs-missing"));
        // Well inside the time Ghostscript is given to render: nothing waited for it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    }
    const std::string straight = UniqueText("NOGSNOLP");
    {
        Engine("cups");
        const ScopedVariable path("PATH", m_folder.File("no-programs"));
        EXPECT_EQ(ProcessPrintJob(MakePrintJob(LabelDocument(straight), "LABELPRINTER", 100, 150, "cups"), {}),
                  PrintOutcome::Printed);
    }
    EXPECT_FALSE(FindPrinted(std::getenv("VELMO_CUPS_PDF_DIR"), "LABEL", straight).empty())
        << "nothing with " << straight << " on LABEL";

    Engine("ghostscript");

    const std::string text = UniqueText("GSBACK");
    EXPECT_EQ(ProcessPrintJob(MakePrintJob(LabelDocument(text), "LABELPRINTER", 100, 150, "gs-back"), {}),
              PrintOutcome::Printed);
    EXPECT_FALSE(FindPrinted(std::getenv("VELMO_CUPS_PDF_DIR"), "LABEL", text).empty())
        << "nothing with " << text << " on LABEL";
}

} // namespace
