/* A text put between two separators of a path is one name inside the folder
 * before it unless the system reads it otherwise:
 *
 * - '/' and '\' separate names on both systems, and ':' follows a drive
 *   letter (and on Windows comes before a stream's name).
 * - "." and ".." are the folder and its parent. Neither system stops there.
 *   Windows drops the blanks at the start and end of a name, and the dots at
 *   its end (Microsoft, "Naming Files, Paths, and Namespaces": "Do not end a
 *   file or directory name with a space or a period"; and "Whitespace
 *   characters in file and folder names", KB 2829981: names that begin or end
 *   with a space, or end with a period, are saved without them), so ". .",
 *   " .." or ".. " come out as "." or "..". DOS takes its names in the 8.3
 *   form, where a blank is no part of a name: DOSBox drops the blanks of a
 *   path, so ". ." and ".. " are "..", and reads "..." as the folder two
 *   above, each further dot one more.
 *   So a text of nothing but dots and blanks is no name on either system,
 *   whatever its length. (Dots inside a name, as in "de_DE.UTF-8" or "..a",
 *   are a name's, and a name cannot end up as dots alone once a letter is in
 *   it.)
 * - DOS: '*' and '?' are wildcards, which the system matches against the
 *   folder's names in place of taking them as they are written. Windows
 *   refuses them in a name, so there a text holding one names nothing and
 *   opens nothing; it is left to the open to say so. */
#include "platform/dos_family/one_name.h"

static bool holds_one_of(const char *text, const char *characters)
{
    for (; *text != '\0'; ++text) {
        for (const char *c = characters; *c != '\0'; ++c) {
            if (*text == *c)
                return true;
        }
    }
    return false;
}

static bool only_dots_and_blanks(const char *text)
{
    if (*text == '\0')
        return false;
    for (; *text != '\0'; ++text) {
        if (*text != '.' && *text != ' ')
            return false;
    }
    return true;
}

bool windows_is_one_name(const char *text)
{
    return !holds_one_of(text, "/\\:") && !only_dots_and_blanks(text);
}

bool dos_is_one_name(const char *text)
{
    return windows_is_one_name(text) && !holds_one_of(text, "*?");
}
