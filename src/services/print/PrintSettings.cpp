/*
 * Turns the configuration's texts into the settings PdfPrinter takes. ConfiguredPrintSettings
 * reads the configuration afresh on each call and passes each text through its own parser.
 * Unusable engine or time texts are not reported but replaced by defaults.
 */
#include "services/print/PrintSettings.h"

#include "config/ConfigData.h"

#include <charconv>

namespace {

constexpr std::chrono::seconds kUsualJobTimeLimit{120};
constexpr std::chrono::seconds kLongestJobTimeLimit{24 * 60 * 60};

// Only text is folded, so lower must already be in lower case.
bool EqualsIgnoringCase(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lower[i])
            return false;
    }
    return true;
}

std::string GhostscriptProgram(const CConfigData& config)
{
    const std::string configured = config.GetGhostscriptProgram();
    if (!configured.empty())
        return configured;
    // With no program configured, the choice is left to PdfPrinter, given the application's path
    // and the configured Ghostscript path.
    return PdfPrinter::DefaultGhostscript(config.GetAppPath(), config.GetGhostScriptPath());
}

} // namespace

PdfPrinter::Engine PrintEngineFromText(std::string_view text)
{
    return EqualsIgnoringCase(text, "ghostscript") ? PdfPrinter::Engine::Ghostscript : PdfPrinter::Engine::Cups;
}

std::chrono::seconds JobTimeLimitFromText(std::string_view text)
{
    long long seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The end check refuses trailing characters: "90" gives 90 seconds, but "90s" stops at the s
    // and gives 120. 86400 is still taken, 86401 is not.
    if (error != std::errc() || end != text.data() + text.size() || seconds < 1
        || seconds > kLongestJobTimeLimit.count())
        return kUsualJobTimeLimit;
    return std::chrono::seconds(seconds);
}

PdfPrinter::Settings ConfiguredPrintSettings()
{
    const CConfigData& config = *CConfigData::GetInstance();
    return {GhostscriptProgram(config), PrintEngineFromText(config.GetPrintEngine()),
            JobTimeLimitFromText(config.GetPrintJobTimeLimit())};
}
