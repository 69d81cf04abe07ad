#include "protocol/ReplyJson.h"

#include <unordered_set>
#include <utility>
#include <vector>

namespace ReplyJson {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code unit of a "\uXXXX" escape starting at text[pos], or -1 when there is none.
long EscapedUnit(std::string_view text, std::size_t pos)
{
    if (pos + 6 > text.size() || text[pos] != '\\' || text[pos + 1] != 'u')
        return -1;
    long unit = 0;
    for (std::size_t i = pos + 2; i < pos + 6; ++i) {
        const int digit = HexValue(text[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool IsHighSurrogate(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The document with every \u escape that names half of a surrogate pair without the
// other half written as U+FFFD, which the parser would otherwise refuse, failing the
// whole document for one broken character. Bytes of multi-byte UTF-8 characters are
// never taken for JSON syntax: all of them are 0x80 or above.
std::string WithLoneSurrogatesReplaced(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (inString && c == '\\') {
            const long unit = EscapedUnit(text, pos);
            std::size_t length = 2; // the escaped character, so that \" does not end the string
            if (unit >= 0) {
                length = 6;
                if (IsHighSurrogate(unit) && IsLowSurrogate(EscapedUnit(text, pos + 6))) {
                    length = 12;
                } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
                    out += "\\uFFFD";
                    pos += length;
                    continue;
                }
            }
            out.append(text.substr(pos, length));
            pos += length;
            continue;
        }
        if (c == '"')
            inString = !inString;
        out += c;
        ++pos;
    }
    return out;
}

// Builds the document from the parser's events. Unlike the library's own builder it
// refuses a member name given twice in one object and nesting beyond kMaxNesting, and it
// appends members without the ordered map's linear search, so a wide object costs linear
// time, not quadratic.
class DocumentBuilder : public nlohmann::json_sax<Json> {
public:
    explicit DocumentBuilder(Json& root) : m_root(root) {}

    bool null() override { return Add(nullptr); }
    bool boolean(bool value) override { return Add(value); }
    bool number_integer(number_integer_t value) override { return Add(value); }
    bool number_unsigned(number_unsigned_t value) override { return Add(value); }
    bool number_float(number_float_t value, const string_t&) override { return Add(value); }
    bool string(string_t& value) override { return Add(std::move(value)); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override
    {
        if (!Open(Json::value_t::object))
            return false;
        m_names.emplace_back();
        return true;
    }

    bool key(string_t& name) override
    {
        if (!m_names.back().insert(name).second)
            return false; // named twice in one object
        m_key = std::move(name);
        return true;
    }

    bool end_object() override
    {
        m_names.pop_back();
        m_open.pop_back();
        return true;
    }

    bool start_array(std::size_t) override { return Open(Json::value_t::array); }

    bool end_array() override
    {
        m_open.pop_back();
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool Open(Json::value_t type)
    {
        if (m_open.size() >= kMaxNesting)
            return false;
        Add(Json(type));
        return true;
    }

    // Places value in the innermost open container, and a container just placed on the
    // open ones. Pointers to open containers stay valid: a container only grows while
    // none of its children is open.
    template <typename Value>
    bool Add(Value&& value)
    {
        Json* placed = &m_root;
        if (m_open.empty()) {
            m_root = Json(std::forward<Value>(value));
        } else if (Json& parent = *m_open.back(); parent.is_array()) {
            auto& elements = parent.get_ref<Json::array_t&>();
            placed = &elements.emplace_back(std::forward<Value>(value));
        } else {
            auto& members = parent.get_ref<Json::object_t&>();
            placed = &members.emplace_back(std::move(m_key), std::forward<Value>(value)).second;
        }
        if (placed->is_structured())
            m_open.push_back(placed);
        return true;
    }

    Json& m_root;
    std::vector<Json*> m_open;
    std::vector<std::unordered_set<std::string>> m_names;
    std::string m_key;
};

} // namespace

std::optional<Json> Read(std::string_view text, Kind kind)
{
    if (text.empty() || text.size() > kMaxTextBytes)
        return std::nullopt;
    try {
        Json document;
        DocumentBuilder builder(document);
        if (!Json::sax_parse(WithLoneSurrogatesReplaced(text), &builder))
            return std::nullopt;
        if (kind == Kind::Object ? !document.is_object() : !document.is_array())
            return std::nullopt;
        return std::optional<Json>(std::move(document));
    } catch (...) {
        return std::nullopt;
    }
}

std::string Write(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string Text(const Json& object, const char* name)
{
    if (!object.is_object())
        return {};
    const auto member = object.find(name);
    if (member == object.end() || !member->is_string())
        return {};
    return member->get_ref<const Json::string_t&>();
}

std::optional<std::string> Text(const Json& object, const char* name, std::size_t limit)
{
    std::string text = Text(object, name);
    if (text.size() > limit)
        return std::nullopt;
    return text;
}

bool Flag(const Json& object, const char* name)
{
    if (!object.is_object())
        return false;
    const auto member = object.find(name);
    return member != object.end() && member->is_boolean() && member->get<bool>();
}

const Json& Member(const Json& object, const char* name, Kind kind)
{
    static const Json emptyObject = Json::object();
    static const Json emptyArray = Json::array();
    const Json& empty = kind == Kind::Object ? emptyObject : emptyArray;
    if (!object.is_object())
        return empty;
    const auto member = object.find(name);
    if (member == object.end())
        return empty;
    const bool fits = kind == Kind::Object ? member->is_object() : member->is_array();
    return fits ? *member : empty;
}

} // namespace ReplyJson
