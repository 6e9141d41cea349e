/* The reason text of a Win32 error, in-process: a code the system has no
 * text for is named by its number, which no run of zolb.exe can be made to
 * meet. */
#include "platform/win32/system_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

/* Codes with the customer bit (29) set: the system defines none of them. */
TEST(win32_system_error, a_code_without_a_text_is_named_by_its_number)
{
    const struct {
        uint32_t code;
        const char *text;
    } cases[] = {
        {0x20000000u, "system error 536870912"},
        {0x20000010u, "system error 536870928"},
        {0xFFFFFFFFu, "system error 4294967295"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(std::string(system_error_text(c.code)), c.text) << c.code;
}

TEST(win32_system_error, the_system_text_loses_its_line_end_and_full_stop)
{
    std::string text = system_error_text(5); /* ERROR_ACCESS_DENIED */
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find("system error"), std::string::npos) << text;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), '.') << text;
    EXPECT_NE(text.back(), ' ') << text;
}

} // namespace
