/*
 * Runs the configuration file store against real files in a fresh folder, to fix how lines are
 * found, changed and written back. The read cases put raw bytes on disk and ask for one value. The
 * write cases go through the whole order a change needs, which is Load, SetValue, then Save, and
 * compare the resulting file byte for byte. Texts pass through the store as UTF-8 while the file
 * holds GBK, so expected values and expected files are spelled in different encodings.
 */
#include "IniFileFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Passed as the default, so a result equal to it means the key was not found. An empty string
// could not serve, as "UserName=" really yields one.
const std::string kAbsent = "<absent>";

struct ReadCase {
    const char* name;
    std::string fileText;
    std::string section;
    std::string key;
    std::string expected;
};

void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.name;
}

class IniFileRead : public IniFileTest, public ::testing::WithParamInterface<ReadCase> {};

// SetUp names the file before this test writes it, and Load is not called here. GetValue therefore
// has to take in the file's text by itself.
TEST_P(IniFileRead, FindsTheValueOrTheDefault)
{
    const ReadCase& c = GetParam();
    TestFolder::Write(m_file, c.fileText);
    EXPECT_EQ(m_ini.GetValue(c.section, c.key, kAbsent), c.expected);
}

// A section runs from its header to the next header, and only the first section of a given name is
// searched: in "SecondDuplicateNeverConsulted" the key stands in the second one and counts as
// absent. Names match by case, blanks around them are dropped, and a value starts after the first
// '=', so "host:81/a?b=c&d==e" keeps its later ones. A header with no closing bracket still ends
// the section before it, but its own name is empty.
INSTANTIATE_TEST_SUITE_P(Lines, IniFileRead,
    ::testing::Values(
        ReadCase{"SpacesAroundKeyAndValue", "[RunTimeInfo]\n  UserName = alice  \n", "RunTimeInfo", "UserName", "alice"},
        ReadCase{"TabsAroundKeyAndValue", "[RunTimeInfo]\n\tUserName\t=\talice\t\n", "RunTimeInfo", "UserName", "alice"},
        ReadCase{"ValueHoldingEquals", "[ServerUrlInfo]\nServerUrl=host:81/a?b=c&d==e\n", "ServerUrlInfo", "ServerUrl", "host:81/a?b=c&d==e"},
        ReadCase{"EmptyValueAfterEquals", "[RunTimeInfo]\nUserName=\n", "RunTimeInfo", "UserName", ""},
        ReadCase{"BareKeyIsAbsent", "[RunTimeInfo]\nUserName\n", "RunTimeInfo", "UserName", kAbsent},
        ReadCase{"LowerCaseSectionDoesNotMatch", "[runtimeinfo]\nUserName=alice\n", "RunTimeInfo", "UserName", kAbsent},
        ReadCase{"LowerCaseKeyDoesNotMatch", "[RunTimeInfo]\nusername=alice\n", "RunTimeInfo", "UserName", kAbsent},
        ReadCase{"FirstOfDuplicateSections", "[RunTimeInfo]\nUserName=first\n[RunTimeInfo]\nUserName=second\n", "RunTimeInfo", "UserName", "first"},
        ReadCase{"SecondDuplicateNeverConsulted", "[RunTimeInfo]\nX=1\n[RunTimeInfo]\nUserName=second\n", "RunTimeInfo", "UserName", kAbsent},
        ReadCase{"NextSectionEndsTheSearch", "[RunTimeInfo]\nX=1\n  [Other]\nUserName=bob\n", "RunTimeInfo", "UserName", kAbsent},
        ReadCase{"HeaderWithSpaces", "  [ RunTimeInfo ] trailing\nUserName=alice\n", "RunTimeInfo", "UserName", "alice"},
        ReadCase{"HeaderWithoutBracketHasEmptyName", "[RunTimeInfo\nUserName=alice\n", "", "UserName", "alice"},
        ReadCase{"HeaderWithoutBracketIsNotTheSection", "[RunTimeInfo\nUserName=alice\n", "RunTimeInfo", "UserName", kAbsent},
        ReadCase{"CrLfLineEnds", "[RunTimeInfo]\r\nUserName=alice\r\nBillPrinterName=bill\r\n", "RunTimeInfo", "UserName", "alice"},
        ReadCase{"MixedLineEnds", "[RunTimeInfo]\r\nUserName=alice\nBillPrinterName=bill\r\n", "RunTimeInfo", "BillPrinterName", "bill"},
        ReadCase{"LastLineWithoutLineEnd", "[RunTimeInfo]\nUserName=alice", "RunTimeInfo", "UserName", "alice"},
        ReadCase{"CodePageBytesReadAsUtf8", "[RunTimeInfo]\nLabelPrinterName=\xB1\xEA\xC7\xA9\\\xBB\xFA\n", "RunTimeInfo", "LabelPrinterName", "标签\\机"},
        ReadCase{"TrailByteBackslash", "[RunTimeInfo]\nUserName=\x81\x5C\n", "RunTimeInfo", "UserName", "乗"},
        ReadCase{"UndecodableBytesReadAsQuestionMarks", "[RunTimeInfo]\nUserName=a\xFF" "b\x81\n", "RunTimeInfo", "UserName", "a?b?"},
        ReadCase{"MissingSection", "[ConfigData]\nLocalVersion=1.0.0\n", "RunTimeInfo", "UserName", kAbsent}),
    [](const auto& info) { return std::string(info.param.name); });

// Load reports the missing file by returning false, and reading afterwards is still allowed and
// falls back to the default.
TEST_F(IniFileTest, MissingFileGivesTheDefault)
{
    EXPECT_FALSE(m_ini.Load());
    EXPECT_EQ(m_ini.GetValue("RunTimeInfo", "UserName", kAbsent), kAbsent);
}

// One change to one key, with the full file expected after it, so that damage to neighbouring
// lines shows up too.
struct WriteCase {
    const char* name;
    std::string fileText;
    std::string section;
    std::string key;
    std::string value;
    std::string expectedFile;
};

void PrintTo(const WriteCase& c, std::ostream* out)
{
    *out << c.name;
}

class IniFileWrite : public IniFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(IniFileWrite, ChangesOneLineAndWritesCrLf)
{
    const WriteCase& c = GetParam();
    TestFolder::Write(m_file, c.fileText);
    // The file has to be loaded before the change, since Save writes the lines held in memory.
    ASSERT_TRUE(m_ini.Load());
    m_ini.SetValue(c.section, c.key, c.value);
    ASSERT_TRUE(m_ini.Save());
    EXPECT_EQ(TestFolder::Read(m_file), c.expectedFile);
    // An empty value is stored as a bare key without '=', and a bare key reads as absent. So
    // storing "" gives back the default, not "".
    EXPECT_EQ(m_ini.GetValue(c.section, c.key, kAbsent), c.value.empty() ? kAbsent : c.value);
}

// An existing key is rewritten in place as "key=value" without blanks. A new key goes at the end
// of its section, after any blank lines there: with "UserName=a", an empty line and then
// "[ServerUrlInfo]", the new "DocPrinterName=p" lands between the empty line and that header. A
// section that is not there, or differs by case, is added at the end of the file. Each line is
// written with CRLF, even where the file had LF or no line end at all.
INSTANTIATE_TEST_SUITE_P(Lines, IniFileWrite,
    ::testing::Values(
        WriteCase{"ReplacesSpacedLine", "[RunTimeInfo]\n  UserName = alice  \n; kept as it is\n", "RunTimeInfo", "UserName", "bob",
                  "[RunTimeInfo]\r\nUserName=bob\r\n; kept as it is\r\n"},
        WriteCase{"EmptyValueWritesBareKey", "[RunTimeInfo]\nUserName=alice\n", "RunTimeInfo", "UserName", "",
                  "[RunTimeInfo]\r\nUserName\r\n"},
        WriteCase{"BareKeyIsReplaced", "[RunTimeInfo]\nUserName\n", "RunTimeInfo", "UserName", "bob",
                  "[RunTimeInfo]\r\nUserName=bob\r\n"},
        WriteCase{"EmptyAgainKeepsOneBareKey", "[RunTimeInfo]\nUserName\n", "RunTimeInfo", "UserName", "",
                  "[RunTimeInfo]\r\nUserName\r\n"},
        WriteCase{"ValueHoldingEquals", "[ServerUrlInfo]\nServerUrl=old\n", "ServerUrlInfo", "ServerUrl", "h/x?a=1&b=2",
                  "[ServerUrlInfo]\r\nServerUrl=h/x?a=1&b=2\r\n"},
        WriteCase{"NewKeyGoesRightBeforeNextHeader", "[RunTimeInfo]\nUserName=a\n\n[ServerUrlInfo]\nServerUrl=x\n", "RunTimeInfo", "DocPrinterName", "p",
                  "[RunTimeInfo]\r\nUserName=a\r\n\r\nDocPrinterName=p\r\n[ServerUrlInfo]\r\nServerUrl=x\r\n"},
        WriteCase{"NewKeyInEmptyLastSection", "[ConfigData]\nLocalVersion=1\n[ServerUrlInfo]\n", "ServerUrlInfo", "ServerUrl", "h",
                  "[ConfigData]\r\nLocalVersion=1\r\n[ServerUrlInfo]\r\nServerUrl=h\r\n"},
        WriteCase{"NewSectionAtTheEnd", "[ConfigData]\nLocalVersion=1", "RunTimeInfo", "UserName", "a",
                  "[ConfigData]\r\nLocalVersion=1\r\n[RunTimeInfo]\r\nUserName=a\r\n"},
        WriteCase{"FirstDuplicateChanged", "[RunTimeInfo]\nUserName=first\n[RunTimeInfo]\nUserName=second\n", "RunTimeInfo", "UserName", "new",
                  "[RunTimeInfo]\r\nUserName=new\r\n[RunTimeInfo]\r\nUserName=second\r\n"},
        WriteCase{"FirstDuplicateExtended", "[RunTimeInfo]\nX=1\n[RunTimeInfo]\nUserName=second\n", "RunTimeInfo", "UserName", "new",
                  "[RunTimeInfo]\r\nX=1\r\nUserName=new\r\n[RunTimeInfo]\r\nUserName=second\r\n"},
        WriteCase{"ValueWrittenInGbk", "[RunTimeInfo]\nUserName=a\n", "RunTimeInfo", "UserName", "张三 乗",
                  "[RunTimeInfo]\r\nUserName=\xD5\xC5\xC8\xFD \x81\x5C\r\n"},
        WriteCase{"LowerCaseSectionLeftAlone", "[runtimeinfo]\nUserName=a\n", "RunTimeInfo", "UserName", "b",
                  "[runtimeinfo]\r\nUserName=a\r\n[RunTimeInfo]\r\nUserName=b\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, SetValueReachesTheDiskOnlyThroughSave)
{
    TestFolder::Write(m_file, "[RunTimeInfo]\nUserName=alice\n");
    ASSERT_TRUE(m_ini.Load());
    m_ini.SetValue("RunTimeInfo", "UserName", "bob");
    // The file still has its LF line ends here, which shows that it was not rewritten at all.
    // After Save the untouched header line has CRLF as well.
    EXPECT_EQ(TestFolder::Read(m_file), "[RunTimeInfo]\nUserName=alice\n");
    ASSERT_TRUE(m_ini.Save());
    EXPECT_EQ(TestFolder::Read(m_file), "[RunTimeInfo]\r\nUserName=bob\r\n");
}

// Lines that no change touches go back byte for byte, whatever they hold, and a value read
// and stored again comes back as the same bytes.
TEST_F(IniFileTest, AGbkFileRoundTripsByteForByte)
{
    // The stray pair 81 FF is no GBK character, so decoding this line and encoding it again would
    // lose it. It survives only if untouched lines are kept as bytes. The file already uses CRLF,
    // so the line ends give no difference either.
    const std::string file = "; \xC5\xE4\xD6\xC3 \x81\xFF stray bytes\r\n"
                             "[RunTimeInfo]\r\nUserName=\xD5\xC5\xC8\xFD\x81\x5C\r\n"
                             "LabelPrinterName=\xB1\xEA\xC7\xA9\\\xBB\xFA\r\n"
                             "[ServerUrlInfo]\r\nServerUrl=erp.example:8080\r\n";
    TestFolder::Write(m_file, file);
    ASSERT_TRUE(m_ini.Load());
    // Both values pass through UTF-8 and back. One ends in the byte 5C as half of a character, the
    // other has a real backslash between two characters, and neither may be taken for the other.
    for (const char* key : {"UserName", "LabelPrinterName"})
        ASSERT_TRUE(m_ini.SetValue("RunTimeInfo", key, m_ini.GetValue("RunTimeInfo", key, kAbsent)));
    ASSERT_TRUE(m_ini.Save());
    EXPECT_EQ(TestFolder::Read(m_file), file);
}

// GBK cannot store the first ones, a line cannot hold a line break: the value is refused,
// never written as '?' or as lines of its own, and the line keeps what it had.
TEST_F(IniFileTest, AValueTheFileCannotStoreIsRefused)
{
    const std::string file = "[RunTimeInfo]\r\nUserName=\xD5\xC5\xC8\xFD\r\n";
    TestFolder::Write(m_file, file);
    ASSERT_TRUE(m_ini.Load());
    // The value with "[Protocol]" in it would add a section and a key of its own if its line break
    // reached the file. Breaks at the very end or start are refused as well, not trimmed away.
    for (const std::string value : {"王𠀀明", "😀", "bad\xFF", "bob\n[Protocol]\nScrambleKey=x", "bob\r", "\nbob"}) {
        EXPECT_FALSE(m_ini.SetValue("RunTimeInfo", "UserName", value)) << value;
        // This key is not in the file yet. Refusing it must not leave a new line behind, not even
        // a bare "Other", which the comparison of the whole file below would show.
        EXPECT_FALSE(m_ini.SetValue("RunTimeInfo", "Other", value)) << value;
    }
    // A refused value does not spoil the store: the save still succeeds and writes the lines as
    // they were loaded.
    ASSERT_TRUE(m_ini.Save());
    EXPECT_EQ(TestFolder::Read(m_file), file);
    EXPECT_EQ(m_ini.GetValue("RunTimeInfo", "UserName", kAbsent), "张三");
}

} // namespace
