/*
 * Drives the expat parser over a zip entry, buffer by buffer, and passes its callbacks to a
 * CXmlHandler with prefixes removed from the names. Continue feeds the parser and Parsed turns
 * each status into a Step. Handlers steer from inside a callback through Pause, Finish and Fail,
 * which stop the parser and leave a flag or an error for Parsed to find. A finished or failed
 * reader stays so.
 */
#include "services/workbook/XmlReader.h"

#include "services/workbook/ZipPackage.h"

#include <expat.h>

namespace {

// A prefix, when an element or attribute has one, comes before its local name with this between.
constexpr char kPrefixSeparator = ':';
constexpr int kBufferSize = 1 << 16;

// "r:id" gives "id", and a name without a prefix comes back whole. The view leads into the
// parser's own string, so a handler must copy what it wants to keep after the callback.
std::string_view LocalName(const char* name)
{
    // One pass finds both the prefix's end and the name's: names are short, and there is one
    // for every element and attribute.
    const char* local = name;
    const char* at = name;
    for (; *at; ++at)
        if (*at == kPrefixSeparator)
            local = at + 1;
    return {local, static_cast<std::size_t>(at - local)};
}

} // namespace

// Steps over name and value pairs up to the null; the first match wins.
const char* FindAttribute(const char** attributes, std::string_view name)
{
    for (; *attributes; attributes += 2)
        if (LocalName(attributes[0]) == name)
            return attributes[1];
    return nullptr;
}

// Made without namespace processing, so names arrive with the prefix as written, which LocalName
// then removes.
CXmlReader::CXmlReader(CXmlHandler& handler)
    : m_handler(handler), m_parser(XML_ParserCreate(nullptr))
{
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, &OnStart, &OnEnd);
    XML_SetCharacterDataHandler(m_parser, &OnCharacters);
    XML_SetStartDoctypeDeclHandler(m_parser, &OnDoctype);
    XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

CXmlReader::~CXmlReader() { XML_ParserFree(m_parser); }

void CXmlReader::OnStart(void* self, const char* name, const char** attributes)
{
    static_cast<CXmlReader*>(self)->m_handler.StartElement(LocalName(name), attributes);
}

void CXmlReader::OnEnd(void* self, const char* name)
{
    static_cast<CXmlReader*>(self)->m_handler.EndElement(LocalName(name));
}

void CXmlReader::OnCharacters(void* self, const char* text, int length)
{
    static_cast<CXmlReader*>(self)->m_handler.Characters({text, static_cast<std::size_t>(length)});
}

void CXmlReader::OnDoctype(void* self, const char*, const char*, const char*, int)
{
    static_cast<CXmlReader*>(self)->Fail("a document type declaration, which workbooks do not have");
}

// The stop is resumable. It is skipped when already paused, since expat treats suspending a
// suspended parser as an error.
void CXmlReader::Pause()
{
    if (!m_paused && m_error.empty() && !m_finished) {
        m_paused = true;
        XML_StopParser(m_parser, XML_TRUE);
    }
}

void CXmlReader::Finish()
{
    if (!m_finished && m_error.empty()) {
        m_finished = true;
        XML_StopParser(m_parser, XML_FALSE);
    }
}

// Only the first reason is kept, because callbacks may still arrive after the parser is told to
// stop.
void CXmlReader::Fail(std::string reason)
{
    if (m_error.empty() && !m_finished) {
        m_error = std::move(reason);
        XML_StopParser(m_parser, XML_FALSE);
    }
}

// The order of checks matters: Finish and Fail abort the parser, which then returns an error
// status, so the reader's own state must be looked at before the status is taken for malformed
// XML.
CXmlReader::Step CXmlReader::Parsed(int status)
{
    if (!m_error.empty())
        return Step::Failed;
    if (m_finished)
        return Step::Finished;
    if (status == XML_STATUS_SUSPENDED)
        return Step::Paused;
    if (status == XML_STATUS_ERROR) {
        m_error = std::string("not well-formed XML: ") + XML_ErrorString(XML_GetErrorCode(m_parser)) + " at line "
            + std::to_string(XML_GetCurrentLineNumber(m_parser));
        return Step::Failed;
    }
    if (m_lastBuffer) {
        m_finished = true;
        return Step::Finished;
    }
    // Paused with m_paused false means only that this buffer is used up; Continue tells the two
    // apart by the flag.
    return Step::Paused;
}

CXmlReader::Step CXmlReader::Continue(CZipEntryReader& entry)
{
    if (!m_error.empty())
        return Step::Failed;
    if (m_finished)
        return Step::Finished;
    // The rest of the suspended buffer must be parsed before a new one is fetched. The flag is
    // cleared first because the handler may pause again during the resume.
    if (m_paused) {
        m_paused = false;
        const Step step = Parsed(XML_ResumeParser(m_parser));
        if (step != Step::Paused || m_paused)
            return step;
    }
    while (true) {
        void* buffer = XML_GetBuffer(m_parser, kBufferSize);
        if (!buffer) {
            m_error = "out of memory for the XML parser";
            return Step::Failed;
        }
        const std::ptrdiff_t got = entry.Read(static_cast<char*>(buffer), kBufferSize);
        if (got < 0) {
            m_error = entry.Error();
            return Step::Failed;
        }
        // An empty read is passed on as the final buffer, which lets expat report a document that
        // breaks off with elements still open.
        m_lastBuffer = got == 0;
        const Step step = Parsed(XML_ParseBuffer(m_parser, static_cast<int>(got), m_lastBuffer));
        if (step != Step::Paused || m_paused)
            return step;
    }
}

bool CXmlReader::ReadAll(CZipEntryReader& entry)
{
    // A handler's pause does not end this loop; it simply continues.
    Step step = Step::Paused;
    while (step == Step::Paused)
        step = Continue(entry);
    return step == Step::Finished;
}
