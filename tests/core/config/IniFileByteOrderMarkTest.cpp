#include "config/ConfigData.h"

#include "IniFileFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// A file saved by an editor that marks UTF-8 starts with these bytes.
const std::string kBom = "\xEF\xBB\xBF";

struct BomCase {
    const char* name;
    std::string fileText;
    std::string section;
    std::string key;
    std::string expected;
};

void PrintTo(const BomCase& c, std::ostream* out)
{
    *out << c.name;
}

class IniFileByteOrderMark : public IniFileTest, public ::testing::WithParamInterface<BomCase> {};

TEST_P(IniFileByteOrderMark, FirstLineStillCounts)
{
    const BomCase& c = GetParam();
    TestFolder::Write(m_file, c.fileText);
    EXPECT_EQ(m_ini.GetValue(c.section, c.key, "<absent>"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Files, IniFileByteOrderMark,
    ::testing::Values(
        BomCase{"HeaderOnFirstLine", kBom + "[RunTimeInfo]\r\nUserName=alice\r\n", "RunTimeInfo", "UserName", "alice"},
        BomCase{"BlanksBeforeHeader", kBom + "  [RunTimeInfo]\nUserName=alice\n", "RunTimeInfo", "UserName", "alice"},
        BomCase{"RepeatedMarks", kBom + kBom + "[RunTimeInfo]\r\nUserName=alice\r\n", "RunTimeInfo", "UserName",
                "alice"},
        BomCase{"LaterSection", kBom + "[RunTimeInfo]\r\nUserName=alice\r\n[ServerUrlInfo]\r\nServerUrl=host:81\r\n",
                "ServerUrlInfo", "ServerUrl", "host:81"},
        BomCase{"KeyLineFirstBelongsToNoSection", kBom + "UserName=alice\r\n[RunTimeInfo]\r\nX=1\r\n", "RunTimeInfo",
                "UserName", "<absent>"},
        // Only a mark at the very start is one; elsewhere the bytes are part of the text, read
        // in the file's code page like any other.
        BomCase{"MarkInsideAValueStays", "[RunTimeInfo]\r\nUserName=" + kBom + "alice\r\n", "RunTimeInfo", "UserName",
                "锘縜lice"}),
    [](const auto& info) { return std::string(info.param.name); });

// The file is written back as the client always writes it, in its code page without a
// mark, with the first section changed in place rather than added a second time.
TEST_F(IniFileTest, SavingAMarkedFileChangesTheFirstSectionAndDropsTheMark)
{
    TestFolder::Write(m_file, kBom + "[RunTimeInfo]\r\nUserName=alice\r\nLabelPrinterName=LABEL\r\n[ServerUrlInfo]\r\n"
                                     "ServerUrl=host:81\r\n");
    CConfigData::LoadFromFile();
    EXPECT_EQ(CConfigData::GetInstance()->GetUserNameA(), "alice");
    EXPECT_EQ(CConfigData::GetInstance()->GetLabelPrinter(), "LABEL");

    CConfigData::SaveLogin("bob", "S1");
    // The login writes the interface name the store holds, whatever earlier tests left there.
    const std::string interfaceName = CConfigData::GetInstance()->GetInterfaceName();
    EXPECT_EQ(TestFolder::Read(m_file), "[RunTimeInfo]\r\nUserName=bob\r\nLabelPrinterName=LABEL\r\n[ServerUrlInfo]\r\n"
                                        "ServerUrl=host:81\r\nInterfaceName=" + interfaceName + "\r\n");
    EXPECT_EQ(m_ini.GetValue("RunTimeInfo", "UserName", ""), "bob");
}

} // namespace
