/* The standard streams on handles 0, 1 and 2, in DOS text mode: reading
 * drops every CR and ends the data at the first Ctrl-Z; writing turns LF into
 * CR LF. Standard output is held in a buffer when it is a file and written
 * out at once when it is a device. DOS gives no reason text for a failure. */
#include "platform/dos/dos.h"
#include "platform/dos_family/dos_text.h"
#include "platform/platform.h"

enum : uint16_t { STDIN = 0, STDOUT = 1, STDERR = 2 };

/* The copy loop's block and the output buffer share the segment with the
 * code, the heap and the stack: a few KiB each keep DOS calls few. */
static uint8_t copy_buffer[8192];
static uint8_t out_buffer[4096];
static uint16_t out_count;

uint8_t *platform_copy_buffer(size_t *capacity)
{
    *capacity = sizeof copy_buffer;
    return copy_buffer;
}

/* DOS never writes over the file it reads (platform_input_is_output): what
 * the copy translates changes none of its writes. */
void platform_copy_translation(bool, uint8_t, uint8_t) {}

static dos_text_reader stdin_text;

ptrdiff_t platform_stdin_read(uint8_t *buffer, size_t capacity, const char **reason)
{
    if (capacity > 0x8000)
        capacity = 0x8000;
    while (!stdin_text.ended) {
        int32_t got = dos_read(STDIN, buffer, static_cast<uint16_t>(capacity));
        if (got < 0) {
            *reason = nullptr;
            return PLATFORM_IO_FAILED;
        }
        if (got == 0)
            break;
        size_t kept = dos_text_decode(&stdin_text, buffer, static_cast<size_t>(got));
        if (kept > 0)
            return static_cast<ptrdiff_t>(kept);
    }
    return 0;
}

/* Bit 7 of the device information (IOCTL 4400h): a character device. */
static bool is_device(uint16_t handle)
{
    dos_registers r = {0x4400, handle, 0, 0};
    return !dos_call(r) && (r.dx & 0x80) != 0;
}

/* Writes `count` bytes to `handle`. A file that takes fewer bytes than given
 * is full. A character device in DOS's cooked mode stops a write at a Ctrl-Z
 * and swallows it: the write goes on after it. */
static bool write_handle(uint16_t handle, const uint8_t *bytes, uint16_t count, bool device)
{
    while (count > 0) {
        int32_t put = dos_write(handle, bytes, count);
        if (put < 0 || put > count)
            return false;
        bytes += put;
        count = static_cast<uint16_t>(count - put);
        if (count == 0)
            break;
        if (!device || bytes[0] != 26)
            return false;
        ++bytes;
        --count;
    }
    return true;
}

enum stdout_kind : uint8_t { KIND_UNKNOWN, KIND_FILE, KIND_DEVICE };
static stdout_kind stdout_is;

static bool stdout_device(void)
{
    if (stdout_is == KIND_UNKNOWN)
        stdout_is = is_device(STDOUT) ? KIND_DEVICE : KIND_FILE;
    return stdout_is == KIND_DEVICE;
}

int platform_stdout_flush(const char **reason)
{
    if (out_count == 0)
        return PLATFORM_IO_OK;
    bool written = write_handle(STDOUT, out_buffer, out_count, stdout_device());
    out_count = 0;
    if (written)
        return PLATFORM_IO_OK;
    *reason = nullptr;
    return PLATFORM_IO_FAILED;
}

int platform_stdout_write(const uint8_t *bytes, size_t size, const char **reason)
{
    while (size > 0) {
        size_t taken = 0;
        out_count = static_cast<uint16_t>(
            out_count + dos_text_encode(bytes, size, &taken, out_buffer + out_count,
                                        sizeof out_buffer - out_count));
        bytes += taken;
        size -= taken;
        if (size > 0 && platform_stdout_flush(reason) != PLATFORM_IO_OK)
            return PLATFORM_IO_FAILED;
    }
    if (stdout_device())
        return platform_stdout_flush(reason);
    return PLATFORM_IO_OK;
}

void platform_stderr_write(const char *text, size_t size)
{
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(text);
    uint8_t encoded[128];
    while (size > 0) {
        size_t taken = 0;
        size_t n = dos_text_encode(bytes, size, &taken, encoded, sizeof encoded);
        bytes += taken;
        size -= taken;
        if (!write_handle(STDERR, encoded, static_cast<uint16_t>(n), is_device(STDERR)))
            return;
    }
}
