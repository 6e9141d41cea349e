/*
 * Builds one logical line in a heap buffer that starts small and grows as bytes arrive. read_line
 * takes bytes singly from the stream, and grow enlarges the buffer when it is full. Each failure
 * path releases the buffer before giving none, so the caller owns memory only when it gets a line.
 */
#include "catalog/line_reader.h"

#include "platform/platform.h"

#include <stdint.h>

enum { LINE_START_CAPACITY = 10 };

/* Doubles the buffer, or takes it up to `limit` when doubling would pass it;
 * on failure, or at the limit, releases it and gives none. */
static char *grow(char *buffer, size_t *capacity, size_t limit)
{
    // With a limit of 25 the capacity goes 10, 20, 25; the next call finds no room to gain and
    // gives up. Comparing with half the limit keeps the doubling from overflowing.
    size_t wanted = *capacity > limit / 2 ? limit : *capacity * 2;
    if (wanted <= *capacity) {
        platform_release(buffer);
        return nullptr;
    }
    char *grown = static_cast<char *>(platform_resize(buffer, wanted));
    if (grown == nullptr) {
        platform_release(buffer);
        return nullptr;
    }
    *capacity = wanted;
    return grown;
}

char *read_line(platform_file *stream, int continuation, size_t *length, size_t capacity_limit)
{
    size_t capacity = LINE_START_CAPACITY;
    if (capacity > capacity_limit)
        return nullptr;
    char *line = static_cast<char *>(platform_alloc(capacity));
    if (line == nullptr)
        return nullptr;
    size_t count = 0;
    size_t physical_start = 0; /* where the physical line being read began */
    for (;;) {
        int c = platform_file_getc(stream);
        if (c == PLATFORM_FILE_ERROR || (c == PLATFORM_FILE_END && count == 0)) {
            platform_release(line);
            return nullptr;
        }
        // Comparing with physical_start keeps an empty physical line from joining through a byte
        // left by the line before it.
        if (c == '\n' && count > physical_start &&
            static_cast<uint8_t>(line[count - 1]) == continuation) {
            physical_start = --count;
            continue;
        }
        // Checked before the NUL is stored too: ten characters fill the first buffer, so their
        // terminator makes it grow.
        if (count == capacity) {
            line = grow(line, &capacity, capacity_limit);
            if (line == nullptr)
                return nullptr;
        }
        if (c == '\n' || c == PLATFORM_FILE_END) {
            line[count] = '\0';
            if (length != nullptr)
                *length = count;
            return line;
        }
        line[count++] = static_cast<char>(c);
    }
}
