/*
 * Turns processor identification data into a fixed-width hexadecimal string, by one of two paths
 * chosen at compile time. On x86, Get reads CPUID registers and FromRegisters prints them
 * directly. On other processors, Get gathers the text of /proc/cpuinfo and the machine name from
 * uname, and FromProcessorDescription reduces them to a few normalised lines and hashes those.
 * Only Get and ReadRegisters touch the running system; the two formatting functions depend on
 * their arguments alone.
 */
#include "platform/DeviceId.h"

#include "platform/Digest.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#elif defined(_M_IX86) || defined(_M_X64)
#include <intrin.h>
#elif defined(_WIN32)
#error "No device identity source for this Windows processor"
#else
#include <fstream>
#include <iterator>
#include <sys/utsname.h>
#endif

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace DeviceId {

namespace {

std::string UpperHex(const unsigned char* bytes, std::size_t count)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::string_view Trim(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

// Keys of /proc/cpuinfo that describe the processor model on the architectures Linux runs
// on, and that do not differ between runs or between cores of one kind.
bool IsIdentificationKey(std::string_view key)
{
    // Matching is exact and case-sensitive, so a key such as "cpu MHz" drops out. Adding or
    // removing a key changes the identity of machines whose cpuinfo lists it.
    static constexpr std::string_view kKeys[] = {
        "CPU implementer", "CPU architecture", "CPU variant", "CPU part", "CPU revision", "Features",
        "vendor_id", "cpu family", "model", "model name", "stepping", "flags",
        "isa", "mmu", "uarch", "mvendorid", "marchid", "mimpid",
        "cpu", "revision", "platform", "cpu model", "ASEs implemented",
        "CPU Family", "Model Name", "CPU Revision", "ISA",
    };
    return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

#if defined(__i386__) || defined(__x86_64__) || defined(_M_IX86) || defined(_M_X64)

std::array<std::uint32_t, 4> ReadRegisters()
{
#if defined(__i386__) || defined(__x86_64__)
    // The unchecked forms: leaf 3 is read even where it is reserved, its values taken as they come.
    unsigned int eax1 = 0, ebx1 = 0, ecx1 = 0, edx1 = 0;
    unsigned int eax3 = 0, ebx3 = 0, ecx3 = 0, edx3 = 0;
    __cpuid(1, eax1, ebx1, ecx1, edx1);
    __cpuid_count(3, 0, eax3, ebx3, ecx3, edx3);
    return {edx1, eax1, edx3, ecx3};
#else
    int leaf1[4] = {};
    int leaf3[4] = {};
    __cpuid(leaf1, 1);
    __cpuidex(leaf3, 3, 0);
    // The intrinsics fill the array as EAX, EBX, ECX, EDX, so index 3 is EDX. The order must equal
    // that of the other branch, since FromRegisters prints by position.
    return {static_cast<std::uint32_t>(leaf1[3]), static_cast<std::uint32_t>(leaf1[0]),
            static_cast<std::uint32_t>(leaf3[3]), static_cast<std::uint32_t>(leaf3[2])};
#endif
}

#endif

} // namespace

std::string FromRegisters(const std::array<std::uint32_t, 4>& registers)
{
    std::string out;
    out.reserve(32);
    char part[9];
    for (std::uint32_t value : registers) {
        // Zero padding keeps each register at eight digits, so 0x6A0 gives "000006A0" and the
        // total stays 32.
        std::snprintf(part, sizeof part, "%08X", static_cast<unsigned int>(value));
        out += part;
    }
    return out;
}

std::string FromProcessorDescription(std::string_view cpuinfo, std::string_view machine)
{
    // This line is present even when cpuinfo is empty; the digest then covers the machine name
    // alone.
    std::string description = "machine:" + std::string(machine) + "\n";
    bool inBlock = false;
    std::size_t pos = 0;
    // A last line without a newline ends at size(), which sets pos to size() + 1 and stops the
    // loop.
    while (pos <= cpuinfo.size()) {
        const auto end = std::min(cpuinfo.find('\n', pos), cpuinfo.size());
        const std::string_view line = cpuinfo.substr(pos, end - pos);
        pos = end + 1;
        if (Trim(line).empty()) {
            if (inBlock)
                break; // only the first processor counts
            continue;
        }
        inBlock = true;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view key = Trim(line.substr(0, colon));
        if (IsIdentificationKey(key)) {
            // Trimming drops the padding around the colon: "model\t\t: 42" is hashed as "model:42"
            // and a newline. Lines keep their order in the file, and any change to this layout
            // changes the digest.
            description += key;
            description += ':';
            description += Trim(line.substr(colon + 1));
            description += '\n';
        }
    }

    const Digest::Md5Value digest = Digest::Md5(description);
    return UpperHex(digest.data(), digest.size());
}

#if defined(__i386__) || defined(__x86_64__) || defined(_M_IX86) || defined(_M_X64)

std::string Get()
{
    return FromRegisters(ReadRegisters());
}

#else

std::string Get()
{
    // If the file cannot be opened, the iterators yield an empty string.
    std::ifstream file("/proc/cpuinfo");
    const std::string cpuinfo{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    struct utsname system {};
    const std::string machine = uname(&system) == 0 ? system.machine : "";
    return FromProcessorDescription(cpuinfo, machine);
}

#endif

} // namespace DeviceId
