/* What the fuzz targets share: a failed property stops the run like a crash,
 * so libFuzzer keeps the input that showed it. */
#ifndef ZOLB_FUZZ_SUPPORT_H
#define ZOLB_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

[[noreturn]] inline void fuzz_property_failed(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "property failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

#define FUZZ_REQUIRE(condition) \
    ((condition) ? (void)0 : fuzz_property_failed(#condition, __FILE__, __LINE__))

/* The input up to its first NUL: what a C string of it would hold. */
inline std::string fuzz_text_before_nul(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    return text.substr(0, text.find('\0'));
}

/* A C string in a heap block of its exact size, its NUL the last byte, so that
 * AddressSanitizer catches a read past the NUL (a std::string has room beyond
 * it). The block is freed with the object. */
class fuzz_exact_string {
public:
    explicit fuzz_exact_string(const std::string &text)
        : block_(static_cast<char *>(std::malloc(text.size() + 1)))
    {
        std::memcpy(block_, text.c_str(), text.size() + 1);
    }
    ~fuzz_exact_string() { std::free(block_); }
    fuzz_exact_string(const fuzz_exact_string &) = delete;
    fuzz_exact_string &operator=(const fuzz_exact_string &) = delete;
    char *get() const { return block_; }

private:
    char *block_;
};

#endif
