/* The POSIX platform's answers to the catalog search's questions, on the
 * real environment: the language of messages, the user's list of folders,
 * the installation's folder, and what a name is. */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

namespace {

TEST(posix_environment, nlspath_is_the_users_list_and_the_installation_folder_is_apart)
{
    unsetenv("NLSPATH");
    EXPECT_EQ(platform_catalog_folders(), nullptr) << "an unset NLSPATH is no list";
    /* This test program lies in no installation: the configured folder. */
    EXPECT_STREQ(platform_installed_catalog_folder(), ZOLB_EXPECTED_NLS_DIR);
    setenv("NLSPATH", "", 1);
    EXPECT_STREQ(platform_catalog_folders(), "") << "a set, empty NLSPATH stands";
    setenv("NLSPATH", "/elsewhere;/more", 1);
    EXPECT_STREQ(platform_catalog_folders(), "/elsewhere;/more");
    EXPECT_STREQ(platform_installed_catalog_folder(), ZOLB_EXPECTED_NLS_DIR);
    unsetenv("NLSPATH");
}

TEST(posix_environment, the_language_is_that_of_messages)
{
    const struct {
        const char *lc_all, *lc_messages, *lang; /* none: unset */
        const char *answer;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr},
        {nullptr, nullptr, "de", "de"},
        {nullptr, nullptr, "", ""},
        {nullptr, "fr", "de", "fr"},
        {"C", "fr", "de", "C"},
        {"es", nullptr, nullptr, "es"},
        {"", "fr", "de", "fr"},
        {"", "", "de", "de"},
        {"", "", "", ""},
        {"", "", nullptr, nullptr},
        {nullptr, "", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        const char *const values[] = {c.lc_all, c.lc_messages, c.lang};
        const char *const names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
        for (int i = 0; i < 3; ++i) {
            if (values[i] == nullptr)
                unsetenv(names[i]);
            else
                setenv(names[i], values[i], 1);
        }
        const char *answer = platform_messages_language();
        std::string shown = std::string("LC_ALL=") + (c.lc_all ? c.lc_all : "(unset)") +
                            " LC_MESSAGES=" + (c.lc_messages ? c.lc_messages : "(unset)") +
                            " LANG=" + (c.lang ? c.lang : "(unset)");
        if (c.answer == nullptr)
            EXPECT_EQ(answer, nullptr) << shown;
        else
            EXPECT_STREQ(answer, c.answer) << shown;
    }
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANG");
}

/* A catalog path's '\' is opened as '/', so both separate; dots and blanks
 * are names here, "." and ".." alone excepted, and ':' is a name's. */
TEST(posix_environment, what_is_one_name)
{
    const struct {
        const char *text;
        bool name;
    } cases[] = {
        {"de", true}, {"", true}, {"de_DE.UTF-8@euro", true}, {"...", true}, {". .", true},
        {".. ", true}, {" ..", true}, {"..a", true}, {".xyz", true}, {".x", true}, {"x.", true}, {"a:b", true},
        {"C:", true}, {"*", true}, {"de?", true},
        {".", false}, {"..", false}, {"a/b", false}, {"/", false}, {"..\\outside", false},
        {"\\", false}, {"de/", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform_is_one_name(c.text), c.name) << "'" << c.text << "'";
}

} // namespace
