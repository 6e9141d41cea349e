/* parse_char on any argument.
 *
 * The input, up to its first NUL, is the argument, in a heap block of its
 * exact size: reading past its NUL is caught. Properties: the numeric form
 * agrees with the C library's atol, kept to its low 16 bits, wherever atol
 * cannot overflow, and wraps beyond; outside it only the first two characters
 * count, and the value lies between '^' of the lowest signed byte (-192) and
 * 255. The escape letters and caret forms themselves are the unit tests'
 * table. */
#include "filter/parse_char.h"
#include "fuzz/fuzz_support.h"
#include "platform/test/test_platform.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int16_t low_16_bits(uint64_t value)
{
    uint16_t low = static_cast<uint16_t>(value);
    return static_cast<int16_t>(low < 0x8000u ? low : static_cast<int32_t>(low) - 0x10000);
}

/* The number after the backslash, kept to 16 bits. */
int16_t numeric_form(const char *number)
{
    const char *p = number;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    size_t digits = std::strspn(p, "0123456789");
    if (digits <= 18)
        return low_16_bits(static_cast<uint64_t>(std::atol(number)));
    uint64_t value = 0;
    for (size_t i = 0; i < digits; ++i)
        value = (value * 10 + static_cast<uint64_t>(p[i] - '0')) & 0xFFFF;
    return low_16_bits(negative ? 0 - value : value);
}

bool numeric(const std::string &text)
{
    return text.size() >= 2 && text[0] == '\\' && std::strchr("\\bnrtv", text[1]) == nullptr;
}

int16_t parsed(const std::string &text)
{
    return parse_char(fuzz_exact_string(text).get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    test_platform_reset(); /* nothing carries over from the input before */
    std::string text = fuzz_text_before_nul(data, size);
    int16_t value = parsed(text);
    if (numeric(text)) {
        FUZZ_REQUIRE(value == numeric_form(text.c_str() + 1));
    } else {
        FUZZ_REQUIRE(value == parsed(text.substr(0, 2)));
        FUZZ_REQUIRE(value >= -192 && value <= 255);
    }
    return 0;
}
