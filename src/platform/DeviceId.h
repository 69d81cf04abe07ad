#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The workstation's identity as the server knows it: 32 uppercase hexadecimal digits taken
// from the processor's identification data alone, so machines with the same processor
// model, stepping and features share it. Computed afresh on every call; never stored.
namespace DeviceId {

// On x86 the CPUID registers leaf 1 EDX, leaf 1 EAX, leaf 3 EDX, leaf 3 ECX (ECX input 0).
// Elsewhere the fallback below, read from the running system.
std::string Get();

// The four registers, each as 8 uppercase hexadecimal digits, in the order given.
std::string FromRegisters(const std::array<std::uint32_t, 4>& registers);

// Fallback for processors without CPUID: the MD5 digest, as 32 uppercase hexadecimal digits,
// of the machine type and the identification lines (vendor, implementer, part, revision,
// features...) of the first processor in a /proc/cpuinfo text. Lines that change at run
// time or between cores (clock, BogoMIPS, core numbers) are left out, so the result is as
// stable as CPUID's.
std::string FromProcessorDescription(std::string_view cpuinfo, std::string_view machine);

} // namespace DeviceId
