#include "protocol/ConfigPairs.h"

#include "protocol/ReplyJson.h"

namespace {

// Servers send numeric settings such as "pulse" as texts or as JSON numbers; a number
// reads as it is written in JSON.
std::string ValueText(const ReplyJson::Json& value)
{
    if (value.is_string())
        return value.get_ref<const std::string&>();
    if (value.is_number())
        return value.dump();
    return {};
}

} // namespace

bool ParseConfigPairs(std::string_view text, std::vector<std::string>& pairs)
{
    try {
        const auto config = ReplyJson::Read(text, ReplyJson::Kind::Object);
        if (!config)
            return false;
        for (const auto& [key, value] : config->items()) {
            pairs.push_back(key);
            pairs.push_back(ValueText(value));
        }
        return true;
    } catch (...) {
        return false;
    }
}
