#pragma once

#include "config/IniFile.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <string>

// The process's configuration file store pointed at "VelmoConfig.cfg" in a fresh folder.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { m_ini.SetFileName(m_file); }

    CIniFile& m_ini = CIniFile::GetInstance();
    TestFolder m_folder;
    std::string m_file = m_folder.File("VelmoConfig.cfg");
};
