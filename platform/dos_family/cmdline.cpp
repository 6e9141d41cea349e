#include "platform/dos_family/cmdline.h"

static bool is_separator(char c) { return c == ' ' || c == '\t'; }

size_t cmdline_split(const char *line, size_t length, char *text, char **argv,
                     size_t argv_capacity)
{
    size_t count = 0;
    size_t out = 0;
    size_t i = 0;
    while (i < length) {
        while (i < length && is_separator(line[i]))
            ++i;
        if (i == length)
            break;
        bool quoted = false;
        size_t start = out;
        if (line[i] == '"') {
            quoted = true;
            ++i;
        }
        /* One argument: ends at a separator (unquoted), at a quote (which
         * opens a quoted argument when unquoted, closes it when quoted), or at
         * the end of the line. */
        for (; i < length; ++i) {
            char c = line[i];
            if (c == '\\' && i + 1 < length && line[i + 1] == '"') {
                text[out++] = '"';
                ++i;
                continue;
            }
            if (c == '"' || (!quoted && is_separator(c)))
                break;
            text[out++] = c;
        }
        if (quoted && i < length)
            ++i; /* the closing quote */
        /* An unquoted argument that meets a quote stops before it; the quote
         * then opens the next argument on the next turn. */
        if (out == start)
            continue; /* an empty pair of quotes: no argument */
        text[out++] = '\0';
        if (count < argv_capacity)
            argv[count] = text + start;
        ++count;
    }
    return count;
}
