/* Standard streams on the binary standard handles, in the DOS text mode:
 * reading drops CRs and ends at Ctrl-Z, writing turns LF into CR LF. Standard
 * output holds nothing back: each block is converted and written at once. */
#include "platform/platform.h"

#include "platform/dos_family/dos_text.h"
#include "platform/win32/same_file.h"
#include "platform/win32/system_error.h"

#include <windows.h>

static uint8_t copy_buffer[64 * 1024];

/* Room for a whole copy block after conversion, every byte an LF. */
static uint8_t encoded[2 * sizeof copy_buffer];

static dos_text_reader stdin_text;

/* Standard input has ended (its end, or a Ctrl-Z), not failed. */
static bool stdin_ended = false;

/* How much each read of standard input asks for, and what the copy does to
 * each byte: a translation in place is played through with both before its
 * first write. */
static DWORD stdin_request = 0;
static in_place_translation copy_translation = {false, 0, 0};
static bool in_place_checked = false;

void platform_copy_translation(bool translating, uint8_t match, uint8_t replacement)
{
    copy_translation.translating = translating;
    copy_translation.match = match;
    copy_translation.replacement = replacement;
}

/* The most one ReadFile or WriteFile call asks for. Older consoles fail
 * larger requests (ERROR_NOT_ENOUGH_MEMORY), so a console gets small ones. */
static size_t request_limit(DWORD file_type)
{
    return file_type == FILE_TYPE_CHAR ? 16 * 1024 : 1 << 30;
}

uint8_t *platform_copy_buffer(size_t *capacity)
{
    *capacity = sizeof copy_buffer;
    return copy_buffer;
}

static ptrdiff_t read_stdin(uint8_t *buffer, size_t capacity, const char **reason)
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    size_t limit = request_limit(GetFileType(input));
    DWORD request = static_cast<DWORD>(capacity < limit ? capacity : limit);
    stdin_request = request;
    while (!stdin_text.ended) {
        DWORD got = 0;
        if (!ReadFile(input, buffer, request, &got, nullptr)) {
            DWORD error = GetLastError();
            /* A pipe whose writer has closed it: the end of the data. */
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
                return 0;
            *reason = system_error_text(error);
            return PLATFORM_IO_FAILED;
        }
        /* 0 bytes is the end, on a pipe too: Windows ends a pipe with
         * ERROR_BROKEN_PIPE and gives 0 bytes only for a writer's empty write,
         * but Wine ends a Unix pipe with 0 bytes, and reading on would wait
         * there for ever. */
        if (got == 0)
            return 0;
        size_t kept = dos_text_decode(&stdin_text, buffer, got);
        if (kept > 0)
            return static_cast<ptrdiff_t>(kept);
        /* Nothing but CRs, or a Ctrl-Z at the start: read on, or end. */
    }
    return 0;
}

ptrdiff_t platform_stdin_read(uint8_t *buffer, size_t capacity, const char **reason)
{
    ptrdiff_t got = read_stdin(buffer, capacity, reason);
    if (got == 0)
        stdin_ended = true;
    return got;
}

/* The reader of a pipe has closed its end (ERROR_BROKEN_PIPE), or is closing
 * it (ERROR_NO_DATA): `zolb a b < big | more`, quit early. Wine reports a Unix
 * pipe without a reader as ERROR_PIPE_NOT_CONNECTED. */
static bool reader_gone(DWORD error)
{
    return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}

/* Writes all `size` bytes to `handle`, retrying partial writes. */
static int write_all(HANDLE handle, const uint8_t *bytes, size_t size, const char **reason)
{
    size_t limit = request_limit(GetFileType(handle));
    while (size > 0) {
        DWORD request = static_cast<DWORD>(size < limit ? size : limit);
        DWORD put = 0;
        if (!WriteFile(handle, bytes, request, &put, nullptr)) {
            DWORD error = GetLastError();
            if (reader_gone(error))
                return PLATFORM_IO_PEER_GONE;
            if (reason != nullptr)
                *reason = system_error_text(error);
            return PLATFORM_IO_FAILED;
        }
        if (put == 0) {
            if (reason != nullptr)
                *reason = nullptr;
            return PLATFORM_IO_FAILED;
        }
        bytes += put;
        size -= put;
    }
    return PLATFORM_IO_OK;
}

/* Converts `size` bytes to the text mode through `out` (of `capacity` >= 2
 * bytes) and writes them all to `handle`. `in_place`: standard output, which
 * may be the file standard input reads. */
static int write_text(HANDLE handle, const uint8_t *bytes, size_t size, uint8_t *out,
                      size_t capacity, bool in_place, const char **reason)
{
    while (size > 0) {
        size_t consumed = 0;
        size_t length = dos_text_encode(bytes, size, &consumed, out, capacity);
        if (in_place && win32_write_would_overrun_input(length)) {
            *reason = "the output would overwrite input not yet read";
            return PLATFORM_IO_FAILED;
        }
        int result = write_all(handle, out, length, reason);
        if (result != PLATFORM_IO_OK)
            return result;
        bytes += consumed;
        size -= consumed;
    }
    return PLATFORM_IO_OK;
}

/* The pass reads into `encoded`, which holds nothing before the first write,
 * in blocks of the copy's own reads; a block converts in one piece. */
static_assert(sizeof encoded >= 2 * sizeof copy_buffer, "a copy block is written in one piece");

int platform_stdout_write(const uint8_t *bytes, size_t size, const char **reason)
{
    if (!in_place_checked) {
        in_place_checked = true;
        if (!win32_in_place_fits(copy_translation, stdin_request, encoded, reason))
            return PLATFORM_IO_FAILED;
    }
    return write_text(GetStdHandle(STD_OUTPUT_HANDLE), bytes, size, encoded, sizeof encoded, true,
                      reason);
}

/* Nothing is held back; but a translation in place can be shorter than the
 * file it was written over (the text mode drops CRs and ends at a Ctrl-Z),
 * and the file is to hold the translation alone. After a read error the rest
 * was never read: nothing is cut. */
int platform_stdout_flush(const char **reason)
{
    if (stdin_ended && win32_output_overwrites_input() &&
        !SetEndOfFile(GetStdHandle(STD_OUTPUT_HANDLE))) {
        *reason = system_error_text(GetLastError());
        return PLATFORM_IO_FAILED;
    }
    return PLATFORM_IO_OK;
}

void platform_stderr_write(const char *bytes, size_t size)
{
    uint8_t out[512];
    write_text(GetStdHandle(STD_ERROR_HANDLE), reinterpret_cast<const uint8_t *>(bytes), size,
               out, sizeof out, false, nullptr);
}
