#pragma once

#include <cstdint>
#include <cstring>

// An RK value: 30 bits of a signed integer or of a double's high bits, and a flag that
// divides it by 100. An integer divided by 100 is a fraction, so it is given as a number.
struct RkNumber {
    bool isInteger;
    std::int32_t integer;
    double number;

    static RkNumber Decode(std::uint32_t rk)
    {
        const bool divided = (rk & 0x01) != 0;
        if (rk & 0x02) {
            const std::int32_t value = static_cast<std::int32_t>(rk) >> 2;
            if (!divided)
                return {true, value, 0.0};
            return {false, 0, value / 100.0};
        }
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return {false, 0, divided ? value / 100.0 : value};
    }
};
