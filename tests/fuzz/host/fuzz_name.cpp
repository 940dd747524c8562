// Fuzz target: the number of a "#123" name. The first byte chooses the rule
// (even: FindResourceA's, over the ANSI bytes; odd: FindResourceW's, over
// the text converted to Unicode); the rest, up to a NUL, is what follows
// the "#". Promised: the check reads the number the system's integer parse
// (RtlCharToInteger, RtlUnicodeStringToInteger in base 10) reads, and
// refuses exactly the values that are no 16-bit identifier.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "tests/fuzz/host/promises.h"

namespace {

constexpr uint32_t BASE = 10;
constexpr uint32_t IDENTIFIER_LIMIT = 0xFFFF;
constexpr unsigned char LAST_BLANK = ' ';
constexpr unsigned char FIRST_HIGH_BYTE = 0x80;

// The system's parse: blanks (in the ANSI parse a signed char, so every
// high byte is one), one sign, then digits; any character that is no
// decimal digit ends it, and the total runs modulo 2^32.
uint32_t SystemNumber(const std::string& text, vantrel::NumberRule rule)
{
    size_t at = 0;
    const auto blank = [&](unsigned char c) {
        if (rule == vantrel::NumberRule::Ansi) return static_cast<signed char>(c) <= static_cast<signed char>(LAST_BLANK);
        return c <= LAST_BLANK;  // a high byte converts to a character past U+007F
    };
    while (at < text.size() && blank(static_cast<unsigned char>(text[at]))) ++at;
    bool minus = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) minus = text[at++] == '-';
    uint32_t total = 0;
    for (; at < text.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= FIRST_HIGH_BYTE || c < '0' || c > '9') break;
        total = total * BASE + (c - '0');
    }
    return minus ? 0u - total : total;
}

void NumberPromises(const std::string& text, vantrel::NumberRule rule)
{
    const uint32_t system = SystemNumber(text, rule);
    uint16_t number = 0;
    const bool read = vantrel::ParseResourceNumber(text.c_str(), rule, number);
    PROMISE(read == (system <= IDENTIFIER_LIMIT), "\"#%s\" (%s rule): the system reads %u, the check %s",
            text.c_str(), rule == vantrel::NumberRule::Ansi ? "ANSI" : "Unicode", system,
            read ? "passes it" : "refuses it");
    PROMISE(!read || number == system, "\"#%s\" (%s rule): the system reads %u, the check %u", text.c_str(),
            rule == vantrel::NumberRule::Ansi ? "ANSI" : "Unicode", system, number);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    NumberPromises(text, data[0] % 2 ? vantrel::NumberRule::Unicode : vantrel::NumberRule::Ansi);
    return 0;
}
