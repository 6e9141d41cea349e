/* The environment block: the segment at PSP offset 2Ch holds "NAME=value"
 * texts, each ended by a NUL, then an empty text; DOS 3 and later follow it
 * with a word count (1) and the program's path. The block lies outside the
 * program's segment, so what is asked for is copied into the heap. */
#include "dos.h"
#include "internal.h"
#include "platform.h"

/* DOS keeps an environment under 32 KiB; nothing is read beyond that, so a
 * block without its final empty text cannot run the search off. */
enum { ENVIRONMENT_LIMIT = 0x8000 };

static uint16_t environment_segment(void)
{
    return dos_far_word(dos_program_segment(), PSP_ENVIRONMENT);
}

/* Copies the text at segment:offset, up to its NUL, into the heap. */
static char *copy_far_text(uint16_t segment, uint16_t offset)
{
    uint16_t length = 0;
    while (offset + length < ENVIRONMENT_LIMIT && dos_far_byte(segment, offset + length) != 0)
        ++length;
    char *copy = static_cast<char *>(platform_alloc(length + 1u));
    if (copy == nullptr)
        return nullptr;
    for (uint16_t i = 0; i < length; ++i)
        copy[i] = static_cast<char>(dos_far_byte(segment, offset + i));
    copy[length] = '\0';
    return copy;
}

/* The offset of the NUL that ends the text at `offset`. */
static uint16_t end_of_text(uint16_t segment, uint16_t offset)
{
    while (offset < ENVIRONMENT_LIMIT && dos_far_byte(segment, offset) != 0)
        ++offset;
    return offset;
}

/* The variables are looked up once each, so every call copies anew. */
const char *platform_getenv(const char *name)
{
    uint16_t segment = environment_segment();
    if (segment == 0)
        return nullptr;
    uint16_t offset = 0;
    while (offset < ENVIRONMENT_LIMIT && dos_far_byte(segment, offset) != 0) {
        uint16_t at = offset;
        const char *n = name;
        while (*n != '\0' && dos_far_byte(segment, at) == static_cast<uint8_t>(*n)) {
            ++n;
            ++at;
        }
        if (*n == '\0' && dos_far_byte(segment, at) == '=')
            return copy_far_text(segment, at + 1);
        offset = end_of_text(segment, offset) + 1;
    }
    return nullptr;
}

const char *dos_program_path(void)
{
    dos_registers version = {0x3000, 0, 0, 0};
    dos_call(version);
    uint16_t segment = environment_segment();
    if ((version.ax & 0xFF) < 3 || segment == 0)
        return nullptr;
    uint16_t offset = 0;
    while (offset < ENVIRONMENT_LIMIT && dos_far_byte(segment, offset) != 0)
        offset = end_of_text(segment, offset) + 1;
    if (offset >= ENVIRONMENT_LIMIT || dos_far_word(segment, offset + 1) == 0)
        return nullptr;
    return copy_far_text(segment, offset + 3);
}
