/* The environment block: the segment at PSP offset 2Ch holds "NAME=value"
 * texts, each ended by a NUL, then an empty text; DOS 3 and later follow it
 * with a word count (1) and the program's path. The block lies outside the
 * program's segment, so what is asked for is copied into the heap. */
#include "platform/dos/dos.h"
#include "platform/dos/internal.h"
#include "platform/dos_family/environment.h"
#include "platform/platform.h"

/* DOS keeps an environment under 32 KiB. Offsets from there on read as NUL,
 * so a block without its final empty text cannot run a search off. */
enum : uint16_t { ENVIRONMENT_LIMIT = 0x8000 };

/* The byte at `offset` of the environment block; NUL when there is none. */
static uint8_t environment_byte(uint16_t offset)
{
    uint16_t segment = dos_far_word(dos_program_segment(), PSP_ENVIRONMENT);
    if (segment == 0 || offset >= ENVIRONMENT_LIMIT)
        return 0;
    return dos_far_byte(segment, offset);
}

/* The offset of the NUL that ends the text at `offset`. */
static uint16_t end_of_text(uint16_t offset)
{
    while (environment_byte(offset) != 0)
        ++offset;
    return offset;
}

/* Copies the text at `offset`, up to its NUL, into the heap. */
static char *copy_text(uint16_t offset)
{
    uint16_t length = static_cast<uint16_t>(end_of_text(offset) - offset);
    char *copy = static_cast<char *>(platform_alloc(length + 1u));
    if (copy == nullptr)
        return nullptr;
    for (uint16_t i = 0; i <= length; ++i)
        copy[i] = static_cast<char>(environment_byte(static_cast<uint16_t>(offset + i)));
    return copy;
}

/* The variables are looked up once each, so every call copies anew. */
const char *dos_family_variable(const char *name)
{
    for (uint16_t offset = 0; environment_byte(offset) != 0;
         offset = static_cast<uint16_t>(end_of_text(offset) + 1)) {
        uint16_t at = offset;
        const char *n = name;
        while (*n != '\0' && environment_byte(at) == static_cast<uint8_t>(*n)) {
            ++n;
            ++at;
        }
        if (*n == '\0' && environment_byte(at) == '=')
            return copy_text(static_cast<uint16_t>(at + 1));
    }
    return nullptr;
}

const char *dos_program_path(void)
{
    dos_registers version = {0x3000, 0, 0, 0};
    dos_call(version);
    if ((version.ax & 0xFF) < 3)
        return nullptr;
    uint16_t offset = 0;
    while (environment_byte(offset) != 0)
        offset = static_cast<uint16_t>(end_of_text(offset) + 1);
    /* The count word, then the path. */
    if (environment_byte(static_cast<uint16_t>(offset + 1)) == 0 &&
        environment_byte(static_cast<uint16_t>(offset + 2)) == 0)
        return nullptr;
    return copy_text(static_cast<uint16_t>(offset + 3));
}
