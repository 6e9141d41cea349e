/* RUNNER.COM: runs one program the way a test needs it, which COMMAND.COM
 * cannot do (it has no redirection of standard error, and it would read the
 * command line itself).
 *
 *   RUNNER CONTROL-FILE
 *
 * The control file holds NUL-ended fields: the program's path, its command
 * tail (at most 126 bytes, passed as they are), the directory to run it in,
 * the files for handles 0, 1 and 2 (an empty field closes the handle), the
 * file that receives the status, then the "NAME=value" texts of the
 * environment, ended by an empty field. The status file receives the exit
 * code and the termination type that function 4Dh reports ("1 0"), or a line
 * that begins with "runner:" when the program could not be run. */
#include "platform/dos/dos.h"

#include <stddef.h>
#include <stdint.h>

extern "C" uint8_t dos_image_end[];
extern "C" [[noreturn]] void runner_main(void);
/* EXEC (function 4B00h) of exec_path with the parameter block exec_block:
 * 0 when the program ran, else 10000h plus DOS's error code. */
extern "C" uint32_t runner_exec(void);
extern "C" uint16_t exec_path;
extern "C" uint16_t exec_block;
uint16_t exec_path;
uint16_t exec_block;

/* DOS puts a .COM's stack at the top of its segment, beyond the memory this
 * program keeps when it shrinks its block for EXEC: so the stack moves into
 * the image first (dos_stack_top, after the BSS). EXEC may lose every register
 * but CS:IP, so SS:SP is kept in memory addressed through CS, and DS and ES
 * are set again afterwards. */
asm(R"(
    .section .startup, "ax"
    .globl _start
_start:
    cld
    movl $dos_bss_start, %edi
    movl $dos_bss_end, %ecx
    subl %edi, %ecx
    xorl %eax, %eax
    rep stosb
    movl $dos_stack_top, %esp
    xorl %ebp, %ebp
    calll runner_main

    .text
    .globl runner_exec
runner_exec:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movw %sp, %cs:exec_saved_sp
    movw %ss, %cs:exec_saved_ss
    movw exec_path, %dx
    movw exec_block, %bx
    movw $0x4B00, %ax
    int $0x21
    cli
    movw %cs:exec_saved_ss, %ss
    movw %cs:exec_saved_sp, %sp
    sti
    movw %cs, %bx
    movw %bx, %ds
    movw %bx, %es
    movzwl %sp, %esp
    cld
    jc 1f
    xorl %eax, %eax
    jmp 2f
1:
    movzwl %ax, %eax
    orl $0x10000, %eax
2:
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl

    .data
exec_saved_sp:
    .word 0
exec_saved_ss:
    .word 0
    .text
)");

static size_t length_of(const char *text)
{
    size_t n = 0;
    while (text[n] != '\0')
        ++n;
    return n;
}

static char *put_text(char *to, const char *text)
{
    while (*text != '\0')
        *to++ = *text++;
    return to;
}

static char *put_number(char *to, uint16_t value)
{
    char digits[6];
    size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value = static_cast<uint16_t>(value / 10);
    } while (value != 0);
    while (n > 0)
        *to++ = digits[--n];
    return to;
}

static const char *status_path;

/* Writes `line` to the status file (or to the console when there is none
 * yet) and ends the runner. */
[[noreturn]] static void finish(const char *line)
{
    uint16_t handle = 1;
    if (status_path != nullptr) {
        dos_registers create = {0x3C00, 0, 0, dos_offset(status_path)};
        if (!dos_call(create))
            handle = create.ax;
    }
    dos_write(handle, line, static_cast<uint16_t>(length_of(line)));
    dos_exit(0);
}

[[noreturn]] static void fail(const char *what, uint16_t code)
{
    static char line[80];
    char *end = put_text(line, "runner: ");
    end = put_text(end, what);
    end = put_text(end, " failed, DOS error ");
    end = put_number(end, code);
    end = put_text(end, "\r\n");
    *end = '\0';
    finish(line);
}

/* Puts `path` (opened to read, or created) on standard handle `target`, or
 * closes `target` when the path is empty. */
static void redirect(uint16_t target, const char *path, bool create)
{
    if (path[0] == '\0') {
        dos_registers close = {0x3E00, target, 0, 0};
        dos_call(close);
        return;
    }
    dos_registers open = {static_cast<uint16_t>(create ? 0x3C00 : 0x3D00), 0, 0,
                          dos_offset(path)};
    if (dos_call(open))
        fail(create ? "creating a standard file" : "opening standard input", open.ax);
    dos_registers duplicate = {0x4600, open.ax, target, 0};
    if (dos_call(duplicate))
        fail("redirecting a handle", duplicate.ax);
    dos_registers close = {0x3E00, open.ax, 0, 0};
    dos_call(close);
}

static char control[2048];
static char tail[128];
/* EXEC takes the environment as a segment: it starts on a paragraph. */
alignas(16) static char environment[1024];
/* A blank FCB for both of the child's FCBs. */
static const uint8_t blank_fcb[16] = {0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

struct exec_parameters {
    uint16_t environment_segment;
    uint16_t tail_offset, tail_segment;
    uint16_t fcb1_offset, fcb1_segment;
    uint16_t fcb2_offset, fcb2_segment;
};
static exec_parameters parameters;

/* The next NUL-ended field of the control file, or none past its end. */
static const char *next_field(size_t &at, size_t size)
{
    if (at >= size)
        return nullptr;
    const char *field = control + at;
    while (at < size && control[at] != '\0')
        ++at;
    if (at == size)
        return nullptr;
    ++at;
    return field;
}

extern "C" void runner_main(void)
{
    uint16_t segment = dos_program_segment();

    /* Keep only the image: the rest of memory is for the program run. */
    uintptr_t image_end = reinterpret_cast<uintptr_t>(dos_image_end);
    dos_registers shrink = {0x4A00, static_cast<uint16_t>((image_end + 15) >> 4), 0, 0};
    if (dos_call(shrink))
        fail("shrinking memory", shrink.ax);

    /* The control file's path: the command tail without its blanks. */
    static char control_path[128];
    size_t tail_length = dos_far_byte(segment, PSP_TAIL_LENGTH);
    size_t n = 0;
    for (size_t i = 0; i < tail_length && i < 127; ++i) {
        char c = static_cast<char>(dos_far_byte(segment, static_cast<uint16_t>(PSP_TAIL + i)));
        if (c != ' ' && c != '\t')
            control_path[n++] = c;
    }
    control_path[n] = '\0';

    dos_registers open = {0x3D00, 0, 0, dos_offset(control_path)};
    if (dos_call(open))
        fail("opening the control file", open.ax);
    int32_t size = dos_read(open.ax, control, sizeof control);
    if (size < 0)
        fail("reading the control file", 0);
    if (size == sizeof control)
        finish("runner: the control file is too large\r\n");
    dos_registers close = {0x3E00, open.ax, 0, 0};
    dos_call(close);

    size_t at = 0;
    const char *program = next_field(at, static_cast<size_t>(size));
    const char *arguments = next_field(at, static_cast<size_t>(size));
    const char *directory = next_field(at, static_cast<size_t>(size));
    const char *input = next_field(at, static_cast<size_t>(size));
    const char *output = next_field(at, static_cast<size_t>(size));
    const char *errors = next_field(at, static_cast<size_t>(size));
    status_path = next_field(at, static_cast<size_t>(size));
    if (status_path == nullptr)
        finish("runner: the control file is incomplete\r\n");

    size_t env_used = 0;
    for (const char *entry; (entry = next_field(at, static_cast<size_t>(size))) != nullptr &&
                            entry[0] != '\0';) {
        size_t length = length_of(entry);
        if (env_used + length + 3 > sizeof environment)
            finish("runner: the environment is too large\r\n");
        put_text(environment + env_used, entry);
        env_used += length + 1;
        environment[env_used - 1] = '\0';
    }
    environment[env_used++] = '\0';
    environment[env_used] = '\0';

    size_t arguments_length = length_of(arguments);
    if (arguments_length > 126)
        finish("runner: the command tail is longer than 126 bytes\r\n");
    tail[0] = static_cast<char>(arguments_length);
    put_text(tail + 1, arguments);
    tail[1 + arguments_length] = '\r';

    if (directory[0] != '\0') {
        dos_registers change = {0x3B00, 0, 0, dos_offset(directory)};
        if (dos_call(change))
            fail("changing the directory", change.ax);
    }

    redirect(0, input, false);
    redirect(1, output, true);
    redirect(2, errors, true);

    parameters.environment_segment =
        static_cast<uint16_t>(segment + (dos_offset(environment) >> 4));
    parameters.tail_offset = dos_offset(tail);
    parameters.tail_segment = segment;
    parameters.fcb1_offset = parameters.fcb2_offset = dos_offset(blank_fcb);
    parameters.fcb1_segment = parameters.fcb2_segment = segment;
    exec_path = dos_offset(program);
    exec_block = dos_offset(&parameters);
    uint32_t exec_error = runner_exec();
    if (exec_error != 0)
        fail("EXEC", static_cast<uint16_t>(exec_error));

    dos_registers status = {0x4D00, 0, 0, 0};
    dos_call(status);
    static char line[16];
    char *end = put_number(line, status.ax & 0xFF);
    *end++ = ' ';
    end = put_number(end, static_cast<uint16_t>(status.ax >> 8));
    end = put_text(end, "\r\n");
    *end = '\0';
    finish(line);
}
