/* The program's texts: each a catalog key (set, number) and its built-in text. */
#ifndef ZOLB_FILTER_MESSAGES_H
#define ZOLB_FILTER_MESSAGES_H

#include "catalog/catalog.h"

/* Ties each catalog key to a default, so that message_text can pass both to catalog_get and
   callers need only name a constant; message_file, for instance, looks up "2.0" and falls back to
   "file". */
struct message {
    int set;
    int number;
    const char *fallback;
};

constexpr message message_description = {0, 0, "Translates characters"};
constexpr message message_usage = {0, 1, "Usage:"};
constexpr message message_not_enough_arguments = {1, 0, "Not enough arguments"};
constexpr message message_too_many_arguments = {1, 1, "Too many arguments"};
constexpr message message_read_error = {1, 2, "Read error"};
constexpr message message_write_error = {1, 3, "Write error"};
constexpr message message_input_is_output = {1, 4, "Input file is output file"};
constexpr message message_file = {2, 0, "file"};

/* The result belongs to the table or is the built-in literal, so the caller must not release it. */
inline const char *message_text(int descriptor, const message &m)
{
    return catalog_get(descriptor, m.set, m.number, m.fallback);
}

#endif
