#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace vnq::test {

// The forms a number of the screen's description (dev/fb0.info) may be written in, each with
// what the display server's rule of its numbers (simfb::parseFbInfo) takes it for: its value, or
// none for a form it refuses, which leaves the description describing no screen. The rule and the
// layout's check of the screen's memory (sim/make-board-root.sh) are both held to this one table,
// so that they cannot drift apart again: the layout kept a rule of its own, which let a 4 KiB
// screen memory pass under "smem_len 0x000000100000".
struct ScreenNumberForm {
    const char* name;
    const char* written;
    bool taken;
    uint32_t value;  // when taken
};

inline void PrintTo(const ScreenNumberForm& f, std::ostream* os)
{
    *os << f.name << " (" << f.written << ")";
}

constexpr ScreenNumberForm kScreenNumberForms[] = {
    {"Decimal", "522240", true, 522240},
    {"Hex", "0x7f800", true, 0x7f800},
    {"HexCapitals", "0X7F800", true, 0x7f800},
    {"HexPastEightDigits", "0x000000100000", true, 0x100000},
    {"DecimalLeadingZerosAreOctal", "0177", true, 0177},
    {"PlusSign", "+4097", true, 4097},
    {"Largest", "4294967295", true, 4294967295u},
    {"LargestHex", "0xffffffff", true, 0xffffffffu},
    {"Zero", "0", true, 0},
    {"NegativeZero", "-0", true, 0},
    {"PastTheLargest", "4294967296", false, 0},
    {"TenDigitsPastTheLargest", "9999999999", false, 0},
    {"HexPastTheLargest", "0x100000000", false, 0},
    {"Negative", "-1", false, 0},
    {"NoOctalDigit", "08", false, 0},
    {"HexWithoutDigits", "0x", false, 0},
    {"Exponent", "1e6", false, 0},
    {"Unit", "4096k", false, 0},
};

// The description's text with its smem_len line, which it must hold, written in that form.
inline std::string withSmemLen(const std::string& description, const char* written)
{
    const std::string key = "smem_len ";
    const size_t start = description.compare(0, key.size(), key) == 0 ? 0 : description.find("\n" + key) + 1;
    const size_t end = description.find('\n', start);
    return description.substr(0, start) + key + written + (end == std::string::npos ? "" : description.substr(end));
}

}  // namespace vnq::test
