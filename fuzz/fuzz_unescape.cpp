/* catalog_unescape on any text.
 *
 * The input, up to its first NUL, is the text; it sits in a heap block of its
 * exact size, so a read or write past its NUL is caught. Properties: the text
 * is decoded in place and never grows, and the result is what the escape
 * table gives, with hexadecimal groups read by the C library's strtol. */
#include "catalog/catalog.h"
#include "fuzz/fuzz_support.h"
#include "platform/test/test_platform.h"
#include "tests/support/hex_digit.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool is_octal(char c) { return c >= '0' && c <= '7'; }

bool is_hex(char c) { return hex_digit_value(c) >= 0; }

/* A group read in the manner of strtol with base 16, to its very end. A bare
 * "0x" is the number 0 ending after the 'x' (where strtol stops after the 0). */
bool hex_group(const std::string &group, long *value)
{
    if (group == "0x" || group == "0X") {
        *value = 0;
        return true;
    }
    char *end = nullptr;
    *value = std::strtol(group.c_str(), &end, 16);
    return end == group.c_str() + group.size();
}

/* What a backslash and `e` write, for the one-letter escapes; 0 otherwise. */
char simple_escape(char e)
{
    switch (e) {
    case '\\': return '\\';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    default: return 0;
    }
}

std::string decoded(const std::string &text)
{
    std::string out;
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        if (text[i] != '\\') {
            out += text[i++];
            continue;
        }
        if (i + 1 == n)
            break; /* a trailing backslash: the text ends */
        char e = text[i + 1];
        size_t after = n - (i + 2); /* characters after the escape letter */
        if (simple_escape(e) != 0) {
            out += simple_escape(e);
            i += 2;
        } else if (e == 'x') {
            long value = 0;
            size_t group = after >= 3 && text[i + 2] == '0' && is_hex(text[i + 4]) ? 3 : 2;
            if (after >= 2 && hex_group(text.substr(i + 2, group), &value)) {
                out += static_cast<char>(value & 0xFF);
                i += 2 + group;
            } else {
                out += 'x';
                i += 2;
            }
        } else if (e >= '0' && e <= '9') {
            if (after >= 2 && is_octal(e) && is_octal(text[i + 2]) && is_octal(text[i + 3])) {
                out += static_cast<char>(((e - '0') * 64 + (text[i + 2] - '0') * 8 +
                                          (text[i + 3] - '0')) & 0xFF);
                i += 4;
            } else {
                out += e;
                i += 2;
            }
        } else {
            out += e;
            i += 2;
        }
        if (out.back() == '\0') {
            out.pop_back(); /* a decoded NUL ends the text */
            break;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    test_platform_reset(); /* nothing carries over from the input before */
    std::string text = fuzz_text_before_nul(data, size);
    fuzz_exact_string block(text);

    char *result = catalog_unescape(block.get());
    FUZZ_REQUIRE(result == block.get());
    size_t length = std::strlen(result);
    FUZZ_REQUIRE(length <= text.size());
    FUZZ_REQUIRE(std::string(result, length) == decoded(text));
    FUZZ_REQUIRE(catalog_unescape(nullptr) == nullptr);
    return 0;
}
