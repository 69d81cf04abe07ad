#pragma once

#include "config/IniFile.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// The process's configuration file store pointed at "VelmoConfig.cfg" in a fresh folder.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { m_ini.SetFileName(m_file); }

    CIniFile& m_ini = CIniFile::GetInstance();
    TestFolder m_folder;
    std::string m_file = m_folder.File("VelmoConfig.cfg");
};

// Saves of a file large enough that a writer stopped part way leaves a shorter file.
class IniFileBulkSave : public IniFileTest {
protected:
    static std::string FileWith(char filler)
    {
        return "[Bulk]\r\nData=" + std::string(kValueSize, filler) + "\r\n";
    }

    bool SomeFileIsPartlyWritten(std::uintmax_t wholeSize) const
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path(), error)) {
            const std::uintmax_t size = entry.file_size(error);
            if (!error && size < wholeSize)
                return true;
        }
        return false;
    }

    static constexpr std::size_t kValueSize = 4 * 1024 * 1024;
};
