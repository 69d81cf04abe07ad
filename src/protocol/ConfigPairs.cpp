#include "protocol/ConfigPairs.h"

#include "protocol/ReplyJson.h"

bool ParseConfigPairs(const char* text, std::vector<std::string>& pairs)
{
    try {
        const auto config = ReplyJson::Read(text, ReplyJson::Kind::Object);
        if (!config)
            return false;
        for (const auto& [key, value] : config->items()) {
            pairs.push_back(ReplyJson::ToAnsi(key));
            pairs.push_back(value.is_string() ? ReplyJson::ToAnsi(value.get_ref<const std::string&>()) : std::string());
        }
        return true;
    } catch (...) {
        return false;
    }
}
