#pragma once

#include <mutex>
#include <string>

class CVelmoApp;

// The one process-wide store of settings and session data, texts in UTF-8 (the file keeps
// the ANSI code page, see CIniFile). Getters return copies and may be called from any
// thread; each returns a whole value, old or new.
class CConfigData {
public:
    static CConfigData* GetInstance();
    // Back to the values of a fresh start, for a process that runs the client more than
    // once (the GUI tests).
    static void ResetInstance();
    static void LoadFromFile();
    // Each save writes its own keys into the file as it is now, leaving every other line as
    // it finds it (CIniFile::SaveValues). The saves keep the values in memory whatever
    // happens to the file; false when the file could not be read again or written, or a
    // value holds what a line of the file cannot store (that value's line keeps what it
    // had), so that the user can be told.
    static bool SaveLogin(const char* userName, const char* sessionId);
    static bool SaveServerUrl(const char* serverUrl);
    static bool SavePrinters(const char* labelPrinter, const char* billPrinter, const char* docPrinter);
    // The temporary folder goes under userTempFolder, by default the one the system names
    // (SystemPaths::UserTempFolder()).
    static void InitPaths(const char* programPath, const char* userTempFolder = nullptr);
    static void ComposeInterfaceUrl();

    CConfigData();
    CConfigData(const CConfigData& other);
    CConfigData& operator=(const CConfigData& other);

    const std::string GetInterfaceUrl() const;
    const std::string GetServerUrl() const;
    const std::string GetSessionId() const;
    const std::string GetUserNameA() const;
    const std::string GetDownloadPath() const;
    const std::string GetUpdatePath() const;
    const std::string GetTempPathA() const;
    const std::string GetAppFullPath() const;
    const std::string GetAppPath() const;
    const std::string GetAppName() const;
    const std::string GetLabelPrinter() const;
    const std::string GetBillPrinter() const;
    const std::string GetDocPrinter() const;
    const std::string GetGhostScriptPath() const;
    // [Print] GhostscriptProgram: a Ghostscript to use instead of the usual one; empty for that.
    const std::string GetGhostscriptProgram() const;
    // [Print] Engine: how PDF documents reach the printer, as written; empty for the usual way.
    const std::string GetPrintEngine() const;
    // [Print] JobTimeLimit: seconds a print job may take, as written; empty for the usual limit.
    const std::string GetPrintJobTimeLimit() const;
    // [Network] Proxy and NoProxy: the proxy that requests and pages go through instead of
    // the environment's, and the hosts it is not used for (see ProxySettings).
    const std::string GetProxy() const;
    const std::string GetNoProxy() const;
    const std::string GetLocalVersion() const;
    const std::string GetClientID() const;
    const std::string GetMainUrl() const;
    const std::string GetQueryUrl() const;
    const std::string GetLabelUrl() const;
    const std::string GetInterfaceUrlFormat() const;
    const std::string GetInterfaceName() const;

    void SetMainUrl(const char* value);
    void SetQueryUrl(const char* value);
    void SetLabelUrl(const char* value);
    void SetInterfaceUrl(const char* value);
    void SetInterfaceName(const char* value);

private:
    friend class CVelmoApp; // start-up hands in the program's own version
    virtual ~CConfigData();

    void SetSessionId(const char* value);
    void SetUserName(const char* value);
    void SetAppFullPath(const char* value);
    void SetAppPath(const char* value);
    void SetAppName(const char* value);
    void SetDownloadPath(const char* value);
    void SetUpdatePath(const char* value);
    void SetTempPath(const char* value);
    void SetLabelPrinter(const char* value);
    void SetBillPrinter(const char* value);
    void SetDocPrinter(const char* value);
    void SetGhostscriptProgram(const char* value);
    void SetPrintEngine(const char* value);
    void SetPrintJobTimeLimit(const char* value);
    void SetProxy(const char* value);
    void SetNoProxy(const char* value);
    void SetLocalVersion(const char* value);
    void SetServerUrl(const char* value);

    mutable std::mutex m_guard;
    std::string m_interfaceUrl;
    std::string m_serverUrl;
    std::string m_sessionId;
    std::string m_userName;
    std::string m_downloadPath;
    std::string m_updatePath;
    std::string m_tempPath;
    std::string m_appFullPath;
    std::string m_appPath;
    std::string m_appName;
    std::string m_labelPrinter;
    std::string m_billPrinter;
    std::string m_docPrinter;
    std::string m_ghostScriptPath;
    std::string m_ghostscriptProgram;
    std::string m_printEngine;
    std::string m_printJobTimeLimit;
    std::string m_proxy;
    std::string m_noProxy;
    std::string m_localVersion;
    std::string m_clientId;
    std::string m_mainUrl;
    std::string m_queryUrl;
    std::string m_labelUrl;
    std::string m_interfaceUrlFormat;
    std::string m_interfaceName;
};
