/*
 * Tests how the configuration store moves values between memory, its file and the interface
 * address. Both CConfigData and CIniFile are singletons that live as long as the test process, so
 * the fixture points the file store at a new folder for each test while values in memory carry
 * over from earlier tests. Tests that need untouched initial values therefore run in a child
 * process. LoadFromFile and the saves work on the file and the fields, while the interface address
 * changes only through ComposeInterfaceUrl or its own setter.
 */
#include "config/ConfigData.h"
#include "config/IniFile.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <ostream>
#include <string>
#include <thread>

namespace {

// Only the file name is set here; nothing is loaded and no field is reset. A test that compares a
// field it has not set itself must read the expected value from m_config, as those on the
// interface address do.
class ConfigDataTest : public ::testing::Test {
protected:
    void SetUp() override { CIniFile::GetInstance().SetFileName(m_file); }

    CConfigData& m_config = *CConfigData::GetInstance();
    // Must stay declared before m_file, whose initializer asks it for the path.
    TestFolder m_folder;
    std::string m_file = m_folder.File("VelmoConfig.cfg");
};

// Checks that need the store as a process start finds it run in a process of their own;
// the child reports what differed on its error output.
class ConfigDataFreshStart : public ConfigDataTest {
protected:
    // Has to end the process, since EXPECT_EXIT fails when its statement returns. Exit code 0
    // means no differences were found, and the text on stderr appears in the parent's failure
    // message.
    static void ExitWithFindings(const std::ostringstream& findings)
    {
        std::fputs(findings.str().c_str(), stderr);
        std::exit(findings.str().empty() ? 0 : 1);
    }

    // Stands in for EXPECT_EQ in the child, where a failed expectation would not reach the
    // parent's result. Differences are collected, so one run reports them all.
    static void Expect(std::ostringstream& findings, const std::string& what, const std::string& actual, const std::string& expected)
    {
        if (actual != expected)
            findings << what << ": \"" << actual << "\" instead of \"" << expected << "\"\n";
    }

    void SetUp() override
    {
        // The threadsafe style starts the test program anew for the child and runs only this test
        // in it. The fast style would fork the current process and hand over singletons already
        // changed by earlier tests. It must be set before EXPECT_EXIT is reached.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ConfigDataTest::SetUp();
    }
};

TEST_F(ConfigDataFreshStart, WithoutFileEveryFieldKeepsItsInitialValue)
{
    EXPECT_EXIT({
        std::ostringstream findings;
        CConfigData::LoadFromFile();
        CConfigData::ComposeInterfaceUrl();
        Expect(findings, "ServerUrl", m_config.GetServerUrl(), "127.0.0.1:8765");
        Expect(findings, "InterfaceName", m_config.GetInterfaceName(), "cbs/interface.php");
        Expect(findings, "InterfaceUrl", m_config.GetInterfaceUrl(), "http://127.0.0.1:8765/cbs/interface.php");
        Expect(findings, "UserName", m_config.GetUserNameA(), "");
        Expect(findings, "LabelPrinter", m_config.GetLabelPrinter(), "");
        Expect(findings, "BillPrinter", m_config.GetBillPrinter(), "");
        Expect(findings, "DocPrinter", m_config.GetDocPrinter(), "");
        Expect(findings, "SessionId", m_config.GetSessionId(), "");
        Expect(findings, "LocalVersion", m_config.GetLocalVersion(), "");
        Expect(findings, "GhostScriptPath", m_config.GetGhostScriptPath(), "gswin32c.exe");
        Expect(findings, "InterfaceUrlFormat", m_config.GetInterfaceUrlFormat(), "http://%s/%s");
        Expect(findings, "ClientID", m_config.GetClientID(), "");
        Expect(findings, "file created", std::filesystem::exists(m_file) ? "yes" : "no", "no");
        ExitWithFindings(findings);
    }, ::testing::ExitedWithCode(0), "");
}

// The four lines are two section headers with one key each. The interface name is written from its
// initial value although nobody set it; the server address and the session id are left out.
TEST_F(ConfigDataFreshStart, FirstLoginWritesFourLines)
{
    EXPECT_EXIT({
        std::ostringstream findings;
        CConfigData::SaveLogin("alice", "S1");
        Expect(findings, "file", TestFolder::Read(m_file),
               "[RunTimeInfo]\r\nUserName=alice\r\n[ServerUrlInfo]\r\nInterfaceName=cbs/interface.php\r\n");
        Expect(findings, "UserName", m_config.GetUserNameA(), "alice");
        Expect(findings, "SessionId", m_config.GetSessionId(), "S1");
        ExitWithFindings(findings);
    }, ::testing::ExitedWithCode(0), "");
}

TEST_F(ConfigDataFreshStart, FirstLocalVersionWins)
{
    EXPECT_EXIT({
        std::ostringstream findings;
        TestFolder::Write(m_file, "[ConfigData]\r\nLocalVersion=1.17.10120\r\n");
        CConfigData::LoadFromFile();
        TestFolder::Write(m_file, "[ConfigData]\r\nLocalVersion=2.0.0\r\n");
        CConfigData::LoadFromFile();
        Expect(findings, "LocalVersion", m_config.GetLocalVersion(), "1.17.10120");
        ExitWithFindings(findings);
    }, ::testing::ExitedWithCode(0), "");
}

TEST_F(ConfigDataTest, LoadFromFileCopiesTheStoredKeys)
{
    // The user name is stored as GBK bytes and expected as UTF-8 in memory, so loading converts
    // it. LoadFromFile is enough to pick up a file written just before; no separate Load is
    // needed.
    TestFolder::Write(m_file,
        "[RunTimeInfo]\r\nUserName=\xD5\xC5\xC8\xFD\r\nLabelPrinterName=Label\r\nBillPrinterName=Bill\r\nDocPrinterName=Doc\r\n"
        "[ServerUrlInfo]\r\nInterfaceName=api/entry.php\r\nServerUrl=erp.example:8080\r\n"
        "[Print]\r\nEngine=ghostscript\r\nJobTimeLimit=30\r\n"
        "[Network]\r\nProxy=http://proxy.example:3128\r\nNoProxy=.intranet.example, printer:631\r\n");
    CConfigData::LoadFromFile();
    CConfigData::ComposeInterfaceUrl();
    EXPECT_EQ(m_config.GetPrintEngine(), "ghostscript");
    EXPECT_EQ(m_config.GetPrintJobTimeLimit(), "30");
    EXPECT_EQ(m_config.GetProxy(), "http://proxy.example:3128");
    EXPECT_EQ(m_config.GetNoProxy(), ".intranet.example, printer:631");
    EXPECT_EQ(m_config.GetUserNameA(), "张三");
    EXPECT_EQ(m_config.GetLabelPrinter(), "Label");
    EXPECT_EQ(m_config.GetBillPrinter(), "Bill");
    EXPECT_EQ(m_config.GetDocPrinter(), "Doc");
    EXPECT_EQ(m_config.GetInterfaceUrl(), "http://erp.example:8080/api/entry.php");

    // Missing keys: names and addresses stay, printers are cleared.
    TestFolder::Write(m_file, "[RunTimeInfo]\r\n[ServerUrlInfo]\r\n");
    // This load shows the two rules for absent keys: user name, server and interface name keep the
    // value they had, while printers, print settings and proxy settings become empty.
    CConfigData::LoadFromFile();
    EXPECT_EQ(m_config.GetUserNameA(), "张三");
    EXPECT_EQ(m_config.GetServerUrl(), "erp.example:8080");
    EXPECT_EQ(m_config.GetInterfaceName(), "api/entry.php");
    EXPECT_EQ(m_config.GetLabelPrinter(), "");
    EXPECT_EQ(m_config.GetBillPrinter(), "");
    EXPECT_EQ(m_config.GetDocPrinter(), "");
    EXPECT_EQ(m_config.GetPrintEngine(), "");
    EXPECT_EQ(m_config.GetPrintJobTimeLimit(), "");
    // A proxy taken out of the file is no longer used.
    EXPECT_EQ(m_config.GetProxy(), "");
    EXPECT_EQ(m_config.GetNoProxy(), "");
}

TEST_F(ConfigDataTest, SaveLoginWithoutSessionIdChangesNothing)
{
    CConfigData::SaveLogin("carol", "S-carol");
    const std::string file = TestFolder::Read(m_file);
    // Null and empty count alike as no session. Then neither the name in memory nor the file may
    // change, so a failed login cannot replace the last good one.
    for (const char* sessionId : {"", static_cast<const char*>(nullptr)}) {
        CConfigData::SaveLogin("dave", sessionId);
        EXPECT_EQ(TestFolder::Read(m_file), file);
        EXPECT_EQ(m_config.GetUserNameA(), "carol");
        EXPECT_EQ(m_config.GetSessionId(), "S-carol");
    }
}

TEST_F(ConfigDataTest, SaveLoginKeepsTheSessionIdOutOfTheFile)
{
    TestFolder::Write(m_file, "[RunTimeInfo]\r\n UserName = alice \r\nLabelPrinterName=Label\r\n");
    // Loads the old file first, so the save meets an existing key with spaces around its name and
    // value.
    ASSERT_TRUE(CIniFile::GetInstance().Load());
    CConfigData::SaveLogin("bob", "SECRET-SID");
    const std::string file = TestFolder::Read(m_file);
    // The key is rewritten in its place without the old spaces, and the printer line after it
    // survives. Only this part is compared because a login can also add the interface name.
    EXPECT_NE(file.find("UserName=bob\r\nLabelPrinterName=Label\r\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("SECRET-SID"), std::string::npos);
    EXPECT_EQ(m_config.GetSessionId(), "SECRET-SID");
}

TEST_F(ConfigDataTest, SaveServerUrlStoresWithoutRebuildingTheInterfaceUrl)
{
    CConfigData::SaveServerUrl("first.example");
    CConfigData::ComposeInterfaceUrl();
    const std::string before = m_config.GetInterfaceUrl();
    // Changes the server after an address has been composed. The old address stays in use until
    // ComposeInterfaceUrl is called again, so callers that want the new server at once must call
    // it after saving.
    CConfigData::SaveServerUrl("second.example:81");
    EXPECT_EQ(m_config.GetServerUrl(), "second.example:81");
    EXPECT_EQ(CIniFile::GetInstance().GetValue("ServerUrlInfo", "ServerUrl", ""), "second.example:81");
    EXPECT_EQ(m_config.GetInterfaceUrl(), before);
    CConfigData::ComposeInterfaceUrl();
    EXPECT_EQ(m_config.GetInterfaceUrl(), "http://second.example:81/" + m_config.GetInterfaceName());
}

TEST_F(ConfigDataTest, ServerUrlSchemeChoosesHowTheInterfaceIsReached)
{
    struct Case {
        const char* serverUrl;
        const char* interfaceRoot; // the interface address up to its name
    };
    const Case cases[] = {
        {"erp.example", "http://erp.example"},
        {"erp.example:8080", "http://erp.example:8080"},
        {"https://erp.example", "https://erp.example"},
        {"https://erp.example:8443", "https://erp.example:8443"},
        {"HTTPS://erp.example:8443/", "https://erp.example:8443"},
        {"http://erp.example:81", "http://erp.example:81"},
        {"https://[::1]:8443", "https://[::1]:8443"},
        // No scheme the client speaks: kept as typed, so the request fails rather than go elsewhere.
        {"ftp://erp.example", "http://ftp://erp.example"},
    };
    for (const Case& c : cases) {
        CConfigData::SaveServerUrl(c.serverUrl);
        CConfigData::ComposeInterfaceUrl();
        // The parentheses make the slash join a std::string first; two plain character pointers
        // cannot be added.
        EXPECT_EQ(m_config.GetInterfaceUrl(), c.interfaceRoot + ("/" + m_config.GetInterfaceName())) << c.serverUrl;
        // Only the composed address is normalised; memory and file keep the server exactly as
        // typed.
        EXPECT_EQ(m_config.GetServerUrl(), c.serverUrl);
        EXPECT_EQ(CIniFile::GetInstance().GetValue("ServerUrlInfo", "ServerUrl", ""), c.serverUrl);
    }
}

TEST_F(ConfigDataTest, LongInterfaceUrlIsNotCut)
{
    // The host has 308 characters, so the address exceeds 316 even before the interface name. A
    // fixed buffer of 256 bytes would cut it.
    const std::string host = std::string(300, 'h') + ".example";
    CConfigData::SaveServerUrl(host.c_str());
    CConfigData::ComposeInterfaceUrl();
    EXPECT_EQ(m_config.GetInterfaceUrl(), "http://" + host + "/" + m_config.GetInterfaceName());
}

TEST_F(ConfigDataTest, SavePrintersSkipsNullAndClearsEmpty)
{
    CConfigData::SavePrinters("Label", "Bill", "Doc");
    // Null leaves the printer in memory as it was, while empty clears it. In the file both leave
    // the key without "=" and value, so the label printer still reads "Label" in memory although
    // its line is bare.
    CConfigData::SavePrinters(nullptr, "", "Doc2");
    EXPECT_EQ(m_config.GetLabelPrinter(), "Label");
    EXPECT_EQ(m_config.GetBillPrinter(), "");
    EXPECT_EQ(m_config.GetDocPrinter(), "Doc2");
    EXPECT_EQ(TestFolder::Read(m_file), "[RunTimeInfo]\r\nLabelPrinterName\r\nBillPrinterName\r\nDocPrinterName=Doc2\r\n");
}

// The file is GBK: what GBK cannot store is not written (never as '?'), the save answers
// false so that the user is told, and the value still holds for this run.
TEST_F(ConfigDataTest, SavesRefuseWhatTheFileCannotStore)
{
    ASSERT_TRUE(CConfigData::SavePrinters("标签机", "Bill", "Doc"));
    // One value that GBK lacks makes the whole call answer false, but the other printers are still
    // written: the file gets "Bill 2" and keeps the earlier label printer.
    EXPECT_FALSE(CConfigData::SavePrinters("Étiquette 😀", "Bill 2", "Doc"));
    EXPECT_EQ(m_config.GetLabelPrinter(), "Étiquette 😀");
    EXPECT_EQ(m_config.GetBillPrinter(), "Bill 2");
    EXPECT_EQ(TestFolder::Read(m_file),
              "[RunTimeInfo]\r\nLabelPrinterName=\xB1\xEA\xC7\xA9\xBB\xFA\r\nBillPrinterName=Bill 2\r\nDocPrinterName=Doc\r\n");

    EXPECT_FALSE(CConfigData::SaveLogin("王𠀀明", "S-1"));
    EXPECT_EQ(m_config.GetUserNameA(), "王𠀀明");
    EXPECT_EQ(TestFolder::Read(m_file).find("UserName"), std::string::npos);
    EXPECT_FALSE(CConfigData::SaveServerUrl("😀.example"));
    EXPECT_EQ(TestFolder::Read(m_file).find("ServerUrl="), std::string::npos);
    // Loading replaces the unstorable name held in memory with the last one the file could store.
    CConfigData::LoadFromFile();
    EXPECT_EQ(m_config.GetLabelPrinter(), "标签机");
}

struct SetterCase {
    const char* name;
    void (*set)(CConfigData&, const char*);
    std::string (*get)(const CConfigData&);
    // True if an empty string replaces the value, false if it is ignored like null.
    bool storesEmpty;
};

// Found by GoogleTest through the argument's namespace; without it a failure would print the
// struct as raw bytes.
void PrintTo(const SetterCase& c, std::ostream* out)
{
    *out << c.name;
}

class ConfigDataSetter : public ConfigDataTest, public ::testing::WithParamInterface<SetterCase> {};

TEST_P(ConfigDataSetter, IgnoresNullAndEmptyAsTheFieldDemands)
{
    const SetterCase& c = GetParam();
    // Sets a known value first, so that an ignored call can be told from one that stored
    // something.
    c.set(m_config, "value");
    c.set(m_config, nullptr);
    EXPECT_EQ(c.get(m_config), "value");
    c.set(m_config, "");
    EXPECT_EQ(c.get(m_config), c.storesEmpty ? "" : "value");
}

// Only MainUrl accepts an empty string; the other four setters ignore it. The lambdas capture
// nothing, which lets them convert to the plain function pointers of SetterCase.
INSTANTIATE_TEST_SUITE_P(Public, ConfigDataSetter,
    ::testing::Values(
        SetterCase{"MainUrl", [](CConfigData& c, const char* v) { c.SetMainUrl(v); }, [](const CConfigData& c) { return c.GetMainUrl(); }, true},
        SetterCase{"QueryUrl", [](CConfigData& c, const char* v) { c.SetQueryUrl(v); }, [](const CConfigData& c) { return c.GetQueryUrl(); }, false},
        SetterCase{"LabelUrl", [](CConfigData& c, const char* v) { c.SetLabelUrl(v); }, [](const CConfigData& c) { return c.GetLabelUrl(); }, false},
        SetterCase{"InterfaceUrl", [](CConfigData& c, const char* v) { c.SetInterfaceUrl(v); }, [](const CConfigData& c) { return c.GetInterfaceUrl(); }, false},
        SetterCase{"InterfaceName", [](CConfigData& c, const char* v) { c.SetInterfaceName(v); }, [](const CConfigData& c) { return c.GetInterfaceName(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The printer settings may be saved on the print worker while other threads read.
TEST_F(ConfigDataTest, ReadersSeeWholeValuesWhilePrintersAreSaved)
{
    // Puts a key into the file store that no printer save touches, so the file reader can notice
    // if a save drops it even for a moment.
    CConfigData::SaveLogin("alice", "S1");
    // Long values of one repeated letter make a copy taken during a write likely to show: it would
    // equal neither string.
    const std::string first(4096, 'a');
    const std::string second(4096, 'b');
    CConfigData::SavePrinters(first.c_str(), "", "");
    constexpr int kSaves = 150;

    std::atomic<bool> done{false};
    // The threads only count what they find; the main thread checks the counts after both have
    // ended.
    std::atomic<int> torn{0};
    std::atomic<int> lostKeys{0};
    std::thread fieldReader([&] {
        while (!done) {
            const std::string seen = m_config.GetLabelPrinter();
            if (seen != first && seen != second)
                ++torn;
        }
    });
    std::thread fileReader([&] {
        while (!done) {
            if (CIniFile::GetInstance().GetValue("RunTimeInfo", "UserName", "") != "alice")
                ++lostKeys;
        }
    });
    for (int i = 0; i < kSaves; ++i) {
        // Even rounds write the second value, so the very first save already changes what the
        // readers see.
        const std::string& name = i % 2 ? first : second;
        CConfigData::SavePrinters(name.c_str(), name.c_str(), name.c_str());
    }
    // Must come before the joins, since both readers loop until they see it.
    done = true;
    fieldReader.join();
    fileReader.join();

    EXPECT_EQ(torn, 0);
    EXPECT_EQ(lostKeys, 0);
    // The last round is 149, which is odd, so the first value must remain.
    const std::string last = (kSaves - 1) % 2 ? first : second;
    CIniFile& ini = CIniFile::GetInstance();
    EXPECT_EQ(ini.GetValue("RunTimeInfo", "LabelPrinterName", ""), last);
    EXPECT_EQ(ini.GetValue("RunTimeInfo", "DocPrinterName", ""), last);
}

} // namespace
