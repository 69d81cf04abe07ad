#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CZipEntryReader;
struct XML_ParserStruct;

// What a streaming XML reader reports. Names are local names: the prefix a writer put
// before an element or attribute is left out, since writers differ in the prefixes they use.
// Attributes come as name, value, name, value... and a null, as the parser gives them.
class CXmlHandler {
public:
    virtual ~CXmlHandler() = default;
    virtual void StartElement(std::string_view name, const char** attributes) = 0;
    virtual void EndElement(std::string_view name) = 0;
    virtual void Characters(std::string_view text) = 0;
};

// The value of the attribute of that local name, or null.
const char* FindAttribute(const char** attributes, std::string_view name);

// An XML document read from a zip entry a buffer at a time through a SAX parser, never
// held whole. Documents with a document type declaration are refused, so no entity is
// ever declared or expanded. A handler may pause the reading (the next Continue goes on
// from there), end it early, or fail it.
class CXmlReader {
public:
    enum class Step { Paused, Finished, Failed };

    explicit CXmlReader(CXmlHandler& handler);
    CXmlReader(const CXmlReader&) = delete;
    CXmlReader& operator=(const CXmlReader&) = delete;
    ~CXmlReader();

    // Reads on until the handler pauses or ends the reading, the document ends, or it fails.
    Step Continue(CZipEntryReader& entry);
    // Continue until the end.
    bool ReadAll(CZipEntryReader& entry);
    const std::string& Error() const { return m_error; }

    // For the handler, from its calls.
    void Pause();
    void Finish();
    void Fail(std::string reason);

private:
    static void OnStart(void* self, const char* name, const char** attributes);
    static void OnEnd(void* self, const char* name);
    static void OnCharacters(void* self, const char* text, int length);
    static void OnDoctype(void* self, const char*, const char*, const char*, int);
    Step Parsed(int status);

    CXmlHandler& m_handler;
    XML_ParserStruct* m_parser;
    bool m_paused = false;
    bool m_lastBuffer = false;
    bool m_finished = false;
    std::string m_error;
};
