/*
 * Gives tests a CScrambler made from one fixed key and alphabet; the check sits in the helper, so
 * a refused pair fails the calling test with Create's own message.
 */
#pragma once

#include "protocol/Scrambler.h"

#include <gtest/gtest.h>

#include <string>

// The demo back end's settings (tools/demo-server/demo.cfg).
inline const std::string kKey = "QA6TCvY4dhKMlRdZQ9Qs";
inline const std::string kAlphabet = "QkgdE+8JKlGCRye9ncYISopfqb76i4.NZxj/PAUM5zLF021vWaDHm=-sOBVX3wtuThr";

inline CScrambler DemoScrambler()
{
    std::string error;
    const auto scrambler = CScrambler::Create(kKey, kAlphabet, error);
    EXPECT_TRUE(scrambler.has_value()) << error;
    return *scrambler;
}
