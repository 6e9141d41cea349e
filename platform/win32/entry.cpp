/* The Windows console entry. The C run-time's own splitting of the command
 * line treats quotes and backslashes by other rules than DOS's, so its argv is
 * not used: the raw command line is split here, as the DOS build splits its
 * command tail. */
#include "platform/platform.h"

#include "platform/dos_family/cmdline.h"
#include "platform/win32/stack_guard.h"

#include <windows.h>

/* The run-time's argv is never read, so it need not expand wildcards either
 * (which would read directories at start-up for nothing). */
extern "C" int _dowildcard;
int _dowildcard = 0;

/* Where argument 0, the program, ends in the raw command line: after the
 * closing quote when it is quoted (a path with blanks), else at the first
 * blank or tab. What follows is the argument tail. */
static size_t program_end(const char *line, size_t length)
{
    size_t i = 0;
    if (length > 0 && line[0] == '"') {
        for (i = 1; i < length && line[i] != '"'; ++i) {
        }
        return i < length ? i + 1 : i;
    }
    while (i < length && line[i] != ' ' && line[i] != '\t')
        ++i;
    return i;
}

/* Copies the program's name, without its quotes, to `to`. */
static void copy_program(const char *line, size_t end, char *to)
{
    size_t from = 0;
    if (end > 0 && line[0] == '"') {
        from = 1;
        if (end > 1 && line[end - 1] == '"')
            --end;
    }
    for (size_t i = from; i < end; ++i)
        *to++ = line[i];
    *to = '\0';
}

[[noreturn]] static void fail_startup(void)
{
    static const char text[] = "ZOLB: Not enough memory\n";
    platform_stderr_write(text, sizeof text - 1);
    ExitProcess(1);
}

int main()
{
    win32_seed_stack_guard();
    const char *line = GetCommandLineA();
    size_t length = static_cast<size_t>(lstrlenA(line));
    size_t program = program_end(line, length);
    const char *tail = line + program;
    size_t tail_length = length - program;

    /* The tail's arguments, then the program's name: length + 2 bytes hold both
     * with their NULs. One pass counts the arguments, the next points to them. */
    char *text = static_cast<char *>(platform_alloc(length + 2));
    if (text == nullptr)
        fail_startup();
    size_t count = cmdline_split(tail, tail_length, text, nullptr, 0);
    char **argv = static_cast<char **>(platform_alloc((count + 2) * sizeof(char *)));
    if (argv == nullptr)
        fail_startup();
    argv[0] = text + tail_length + 1;
    copy_program(line, program, argv[0]);
    cmdline_split(tail, tail_length, text, argv + 1, count);
    argv[count + 1] = nullptr;

    ExitProcess(static_cast<UINT>(zolb_main(static_cast<int>(count + 1), argv)));
}
