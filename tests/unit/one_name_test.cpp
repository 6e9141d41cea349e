/* What a name is in a path of DOS and of Windows: a text that their path
 * rules read as the folder itself, a folder above, more than one name, or (on
 * DOS) a pattern is none. */
#include "platform/dos_family/one_name.h"

#include <gtest/gtest.h>

namespace {

TEST(one_name, dos_and_windows)
{
    const struct {
        const char *text;
        bool on_dos, on_windows;
    } cases[] = {
        // Names, dots inside them included.
        {"de", true, true},
        {"", true, true},
        {"de_DE.UTF-8@euro", true, true},
        {"pt-BR", true, true},
        {".xyz", true, true},
        {"..a", true, true},
        {"a..", true, true},
        {". .a", true, true},
        {"a b", true, true},
        {"CON", true, true},
        // Separators, drives and streams.
        {"a/b", false, false},
        {"..\\outside", false, false},
        {"\\", false, false},
        {"C:", false, false},
        {"de:x", false, false},
        // Nothing but dots and blanks: the folder, or the folders above.
        {".", false, false},
        {"..", false, false},
        {"...", false, false},
        {"....", false, false},
        {".. .", false, false},
        {".. ", false, false},
        {" ..", false, false},
        {". .", false, false},
        {" ", false, false},
        {"  .  ", false, false},
        // Wildcards: patterns on DOS, no name Windows can open.
        {"*", false, true},
        {"de?", false, true},
        {"*.*", false, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(dos_is_one_name(c.text), c.on_dos) << "DOS: '" << c.text << "'";
        EXPECT_EQ(windows_is_one_name(c.text), c.on_windows) << "Windows: '" << c.text << "'";
    }
}

} // namespace
