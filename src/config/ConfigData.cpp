/*
 * Holds the client's settings in one shared object and moves them to and from the configuration
 * file. Setters go through Store and getters through Copy, both under the object's own mutex. The
 * static load and save operations take CIniFile's lock first and the object's mutex only briefly
 * inside it, an order that new code has to keep. The interface address is derived from other
 * fields and no setter refreshes it, so ComposeInterfaceUrl has to run after the server address or
 * the interface name changes.
 */
#include "config/ConfigData.h"

#include "config/IniFile.h"
#include "platform/SystemPaths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

// Loading and saving share these section names; a changed name would leave the values in existing
// files unread.
constexpr const char* kRunTimeInfo = "RunTimeInfo";
constexpr const char* kServerUrlInfo = "ServerUrlInfo";

// The bundled demo back end, so that a first start works out of the box.
constexpr const char* kDefaultServerUrl = "127.0.0.1:8765";

// The rule decides what a missing key does on loading, since LoadFromFile passes an empty text for
// it: KeepEmpty clears the field, the other two leave it as it was.
enum class Rule {
    KeepEmpty, // only a null pointer is ignored
    SkipEmpty, // a null pointer and an empty text are ignored
    FirstWins, // as SkipEmpty, and only while the field is still empty
};

void Store(std::mutex& guard, std::string& field, const char* value, Rule rule)
{
    // The null test comes first, so that *value is read only through a real pointer.
    if (!value || (rule != Rule::KeepEmpty && *value == '\0'))
        return;
    std::lock_guard lock(guard);
    // This test reads the field and therefore needs the lock; testing and storing under one lock
    // lets only one of two racing threads be first.
    if (rule == Rule::FirstWins && !field.empty())
        return;
    field = value;
}

std::string Copy(std::mutex& guard, const std::string& field)
{
    // The returned copy is made before the lock is released, so no setter can change the text
    // halfway through.
    std::lock_guard lock(guard);
    return field;
}

// Each "%s" of the format takes the next argument, "%%" is a percent sign. The result
// is never cut: a shortened address would silently point elsewhere.
std::string FormatAddress(const std::string& format, const std::string& first, const std::string& second)
{
    const std::string* arguments[] = {&first, &second};
    std::size_t next = 0;
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A "%" at the very end has no partner and is copied as it stands, as is one before any
        // other letter, such as "%d".
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 's') {
                // A third "%s" finds no argument left and adds nothing.
                if (next < 2)
                    out += *arguments[next++];
                ++i;
                continue;
            }
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // The size test keeps std::equal from reading past the end of a shorter text.
    return text.size() >= prefix.size()
        && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // tolower is undefined for negative values, which a plain char can have for bytes
               // of UTF-8 text above 127; hence the casts.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// A server address may start with its scheme ("https://host:port"), which then replaces
// the format's own; a bare host keeps the format's "http://", as stored files expect.
std::string InterfaceAddress(const std::string& format, const std::string& serverUrl, const std::string& interfaceName)
{
    for (const std::string_view scheme : {std::string_view("https://"), std::string_view("http://")}) {
        if (!StartsWithNoCase(serverUrl, scheme))
            continue;
        std::string host = serverUrl.substr(scheme.size());
        while (!host.empty() && host.back() == '/')
            host.pop_back();
        std::string url = FormatAddress(format, host, interfaceName);
        constexpr std::string_view kFormatScheme = "http://";
        if (StartsWithNoCase(url, kFormatScheme))
            url.replace(0, kFormatScheme.size(), scheme);
        return url;
    }
    return FormatAddress(format, serverUrl, interfaceName);
}

} // namespace

CConfigData* CConfigData::GetInstance()
{
    // Built on the first call, which C++ makes safe between threads. Callers share the object and
    // must not delete it.
    static CConfigData instance;
    return &instance;
}

// Assigns fresh values into the existing object, so pointers from GetInstance stay valid.
void CConfigData::ResetInstance() { *GetInstance() = CConfigData(); }

void CConfigData::LoadFromFile()
{
    CIniFile& ini = CIniFile::GetInstance();
    CConfigData* config = GetInstance();
    // GetValue reads the file again on each call and takes this same lock, which works because it
    // is recursive. Holding it here keeps a save on another thread from falling between two reads.
    std::lock_guard lock(ini.m_lock);
    // Stored only while no version is set, so one handed in before loading wins over the file's.
    config->SetLocalVersion(ini.GetValue("ConfigData", "LocalVersion", "").c_str());
    config->SetUserName(ini.GetValue(kRunTimeInfo, "UserName", "").c_str());
    // The printer, print and proxy settings follow the file even when it has no value: a removed
    // key, or a file that cannot be read, empties them.
    config->SetLabelPrinter(ini.GetValue(kRunTimeInfo, "LabelPrinterName", "").c_str());
    config->SetBillPrinter(ini.GetValue(kRunTimeInfo, "BillPrinterName", "").c_str());
    config->SetDocPrinter(ini.GetValue(kRunTimeInfo, "DocPrinterName", "").c_str());
    config->SetGhostscriptProgram(ini.GetValue("Print", "GhostscriptProgram", "").c_str());
    config->SetPrintEngine(ini.GetValue("Print", "Engine", "").c_str());
    config->SetPrintJobTimeLimit(ini.GetValue("Print", "JobTimeLimit", "").c_str());
    config->SetProxy(ini.GetValue("Network", "Proxy", "").c_str());
    config->SetNoProxy(ini.GetValue("Network", "NoProxy", "").c_str());
    // An empty interface name or server address is skipped, so the constructor's defaults survive
    // a file without them.
    config->SetInterfaceName(ini.GetValue(kServerUrlInfo, "InterfaceName", "").c_str());
    config->SetServerUrl(ini.GetValue(kServerUrlInfo, "ServerUrl", "").c_str());
}

bool CConfigData::SaveLogin(const char* userName, const char* sessionId)
{
    // Without a session there is no login to record: neither memory nor file is touched, and this
    // does not count as a failure.
    if (!sessionId || *sessionId == '\0')
        return true;
    CIniFile& ini = CIniFile::GetInstance();
    CConfigData* config = GetInstance();
    // Taken before the first setter, so that a LoadFromFile on another thread cannot put the old
    // user name back between the change in memory and the save.
    std::lock_guard lock(ini.m_lock);
    config->SetUserName(userName);
    // The interface name is only filled in: one the file holds may have been changed since
    // it was read.
    const bool saved = ini.SaveValues({{kRunTimeInfo, "UserName", userName ? userName : ""},
                                       {kServerUrlInfo, "InterfaceName", config->GetInterfaceName(), true}});
    // The session id is kept in memory only, and is set even when the file could not be saved.
    config->SetSessionId(sessionId);
    return saved;
}

// The composed interface address still names the old server afterwards, until ComposeInterfaceUrl
// runs.
bool CConfigData::SaveServerUrl(const char* serverUrl)
{
    CIniFile& ini = CIniFile::GetInstance();
    std::lock_guard lock(ini.m_lock);
    GetInstance()->SetServerUrl(serverUrl);
    return ini.SaveValues({{kServerUrlInfo, "ServerUrl", serverUrl ? serverUrl : ""}});
}

bool CConfigData::SavePrinters(const char* labelPrinter, const char* billPrinter, const char* docPrinter)
{
    CIniFile& ini = CIniFile::GetInstance();
    CConfigData* config = GetInstance();
    std::lock_guard lock(ini.m_lock);
    config->SetLabelPrinter(labelPrinter);
    config->SetBillPrinter(billPrinter);
    config->SetDocPrinter(docPrinter);
    // One call for all three keys reads and writes the file once. An empty name clears the printer
    // both here and in memory.
    return ini.SaveValues({{kRunTimeInfo, "LabelPrinterName", labelPrinter ? labelPrinter : ""},
                           {kRunTimeInfo, "BillPrinterName", billPrinter ? billPrinter : ""},
                           {kRunTimeInfo, "DocPrinterName", docPrinter ? docPrinter : ""}});
}

void CConfigData::InitPaths(const char* programPath, const char* userTempFolder)
{
    const std::string fullPath = programPath ? programPath : "";
    // A relative path: the download and update folders follow the process's working folder, so
    // changing that later moves them too.
    const std::string appPath = std::string(".") + SystemPaths::kSeparator;
    // The folder name is appended directly, so userTempFolder has to end with a separator: "/tmp/"
    // gives "/tmp/pdfdownload/".
    const std::string tempPath = (userTempFolder ? std::string(userTempFolder) : SystemPaths::UserTempFolder())
        + "pdfdownload" + SystemPaths::kSeparator;
    // With an error code the call does not throw, and a folder that already exists is no error.
    // Only the last level is created, and the path is stored below whatever the outcome.
    std::error_code ignored;
    std::filesystem::create_directory(tempPath, ignored);

    CConfigData* config = GetInstance();
    config->SetAppFullPath(fullPath.c_str());
    config->SetAppPath(appPath.c_str());
    // The last part of the path: "/opt/velmo/client" gives "client". A null program path gives
    // empty texts, which the setters skip, so earlier values stay.
    config->SetAppName(std::filesystem::path(fullPath).filename().string().c_str());
    config->SetDownloadPath((appPath + "download" + SystemPaths::kSeparator).c_str());
    config->SetUpdatePath((appPath + "Update" + SystemPaths::kSeparator).c_str());
    config->SetTempPath(tempPath.c_str());
}

void CConfigData::ComposeInterfaceUrl()
{
    CConfigData* config = GetInstance();
    // Each getter locks and unlocks m_guard by itself. Holding the mutex across these calls would
    // deadlock, as std::mutex is not recursive.
    const std::string url = InterfaceAddress(config->GetInterfaceUrlFormat(), config->GetServerUrl(), config->GetInterfaceName());
    config->SetInterfaceUrl(url.c_str());
}

// The format and m_ghostScriptPath have no setter, so these values stay; the server address and
// interface name last until a non-empty value replaces them.
CConfigData::CConfigData()
    : m_serverUrl(kDefaultServerUrl)
    , m_ghostScriptPath("gswin32c.exe")
    , m_interfaceUrlFormat("http://%s/%s")
    , m_interfaceName("cbs/interface.php")
{
}

// A mutex cannot be copied, so the new object gets its own and takes over only the texts, through
// the assignment.
CConfigData::CConfigData(const CConfigData& other)
{
    *this = other;
}

// Every text field has to be listed here. One left out would be lost in copies and would survive
// ResetInstance.
CConfigData& CConfigData::operator=(const CConfigData& other)
{
    // Assigning an object to itself would otherwise lock the same mutex twice.
    if (this == &other)
        return *this;
    // scoped_lock takes both mutexes without deadlock, even when two threads assign a pair of
    // objects to each other at once.
    std::scoped_lock lock(m_guard, other.m_guard);
    m_interfaceUrl = other.m_interfaceUrl;
    m_serverUrl = other.m_serverUrl;
    m_sessionId = other.m_sessionId;
    m_userName = other.m_userName;
    m_downloadPath = other.m_downloadPath;
    m_updatePath = other.m_updatePath;
    m_tempPath = other.m_tempPath;
    m_appFullPath = other.m_appFullPath;
    m_appPath = other.m_appPath;
    m_appName = other.m_appName;
    m_labelPrinter = other.m_labelPrinter;
    m_billPrinter = other.m_billPrinter;
    m_docPrinter = other.m_docPrinter;
    m_ghostScriptPath = other.m_ghostScriptPath;
    m_ghostscriptProgram = other.m_ghostscriptProgram;
    m_printEngine = other.m_printEngine;
    m_printJobTimeLimit = other.m_printJobTimeLimit;
    m_proxy = other.m_proxy;
    m_noProxy = other.m_noProxy;
    m_localVersion = other.m_localVersion;
    m_clientId = other.m_clientId;
    m_mainUrl = other.m_mainUrl;
    m_queryUrl = other.m_queryUrl;
    m_labelUrl = other.m_labelUrl;
    m_interfaceUrlFormat = other.m_interfaceUrlFormat;
    m_interfaceName = other.m_interfaceName;
    return *this;
}

CConfigData::~CConfigData() = default;

// Each getter locks on its own, so values from two calls may come from before and after a change.
const std::string CConfigData::GetInterfaceUrl() const { return Copy(m_guard, m_interfaceUrl); }
const std::string CConfigData::GetServerUrl() const { return Copy(m_guard, m_serverUrl); }
const std::string CConfigData::GetSessionId() const { return Copy(m_guard, m_sessionId); }
const std::string CConfigData::GetUserNameA() const { return Copy(m_guard, m_userName); }
const std::string CConfigData::GetDownloadPath() const { return Copy(m_guard, m_downloadPath); }
const std::string CConfigData::GetUpdatePath() const { return Copy(m_guard, m_updatePath); }
const std::string CConfigData::GetTempPathA() const { return Copy(m_guard, m_tempPath); }
const std::string CConfigData::GetAppFullPath() const { return Copy(m_guard, m_appFullPath); }
const std::string CConfigData::GetAppPath() const { return Copy(m_guard, m_appPath); }
const std::string CConfigData::GetAppName() const { return Copy(m_guard, m_appName); }
const std::string CConfigData::GetLabelPrinter() const { return Copy(m_guard, m_labelPrinter); }
const std::string CConfigData::GetBillPrinter() const { return Copy(m_guard, m_billPrinter); }
const std::string CConfigData::GetDocPrinter() const { return Copy(m_guard, m_docPrinter); }
// The built-in program name, which loading never changes; the configured one comes from
// GetGhostscriptProgram.
const std::string CConfigData::GetGhostScriptPath() const { return Copy(m_guard, m_ghostScriptPath); }
const std::string CConfigData::GetGhostscriptProgram() const { return Copy(m_guard, m_ghostscriptProgram); }
const std::string CConfigData::GetPrintEngine() const { return Copy(m_guard, m_printEngine); }
const std::string CConfigData::GetPrintJobTimeLimit() const { return Copy(m_guard, m_printJobTimeLimit); }
const std::string CConfigData::GetProxy() const { return Copy(m_guard, m_proxy); }
const std::string CConfigData::GetNoProxy() const { return Copy(m_guard, m_noProxy); }
const std::string CConfigData::GetLocalVersion() const { return Copy(m_guard, m_localVersion); }
const std::string CConfigData::GetClientID() const { return Copy(m_guard, m_clientId); }
const std::string CConfigData::GetMainUrl() const { return Copy(m_guard, m_mainUrl); }
const std::string CConfigData::GetQueryUrl() const { return Copy(m_guard, m_queryUrl); }
const std::string CConfigData::GetLabelUrl() const { return Copy(m_guard, m_labelUrl); }
const std::string CConfigData::GetInterfaceUrlFormat() const { return Copy(m_guard, m_interfaceUrlFormat); }
const std::string CConfigData::GetInterfaceName() const { return Copy(m_guard, m_interfaceName); }

// KeepEmpty lets a caller clear the main address, while the query and label addresses below can
// only be replaced.
void CConfigData::SetMainUrl(const char* value) { Store(m_guard, m_mainUrl, value, Rule::KeepEmpty); }
void CConfigData::SetQueryUrl(const char* value) { Store(m_guard, m_queryUrl, value, Rule::SkipEmpty); }
void CConfigData::SetLabelUrl(const char* value) { Store(m_guard, m_labelUrl, value, Rule::SkipEmpty); }
void CConfigData::SetInterfaceUrl(const char* value) { Store(m_guard, m_interfaceUrl, value, Rule::SkipEmpty); }
void CConfigData::SetInterfaceName(const char* value) { Store(m_guard, m_interfaceName, value, Rule::SkipEmpty); }
// An empty id is ignored, so this setter cannot end a session; ResetInstance is what empties the
// field.
void CConfigData::SetSessionId(const char* value) { Store(m_guard, m_sessionId, value, Rule::SkipEmpty); }
void CConfigData::SetUserName(const char* value) { Store(m_guard, m_userName, value, Rule::SkipEmpty); }
void CConfigData::SetAppFullPath(const char* value) { Store(m_guard, m_appFullPath, value, Rule::SkipEmpty); }
void CConfigData::SetAppPath(const char* value) { Store(m_guard, m_appPath, value, Rule::SkipEmpty); }
void CConfigData::SetAppName(const char* value) { Store(m_guard, m_appName, value, Rule::SkipEmpty); }
void CConfigData::SetDownloadPath(const char* value) { Store(m_guard, m_downloadPath, value, Rule::SkipEmpty); }
void CConfigData::SetUpdatePath(const char* value) { Store(m_guard, m_updatePath, value, Rule::SkipEmpty); }
void CConfigData::SetTempPath(const char* value) { Store(m_guard, m_tempPath, value, Rule::SkipEmpty); }
void CConfigData::SetLabelPrinter(const char* value) { Store(m_guard, m_labelPrinter, value, Rule::KeepEmpty); }
void CConfigData::SetBillPrinter(const char* value) { Store(m_guard, m_billPrinter, value, Rule::KeepEmpty); }
void CConfigData::SetDocPrinter(const char* value) { Store(m_guard, m_docPrinter, value, Rule::KeepEmpty); }
// Empty is a meaningful value for the print and proxy settings, standing for the usual behaviour,
// so it has to be able to replace an earlier one.
void CConfigData::SetGhostscriptProgram(const char* value) { Store(m_guard, m_ghostscriptProgram, value, Rule::KeepEmpty); }
void CConfigData::SetPrintEngine(const char* value) { Store(m_guard, m_printEngine, value, Rule::KeepEmpty); }
void CConfigData::SetPrintJobTimeLimit(const char* value) { Store(m_guard, m_printJobTimeLimit, value, Rule::KeepEmpty); }
void CConfigData::SetProxy(const char* value) { Store(m_guard, m_proxy, value, Rule::KeepEmpty); }
void CConfigData::SetNoProxy(const char* value) { Store(m_guard, m_noProxy, value, Rule::KeepEmpty); }
// Once "1.2" is stored, a later "1.1" from the file is ignored, and so is every further load.
void CConfigData::SetLocalVersion(const char* value) { Store(m_guard, m_localVersion, value, Rule::FirstWins); }
void CConfigData::SetServerUrl(const char* value) { Store(m_guard, m_serverUrl, value, Rule::SkipEmpty); }
