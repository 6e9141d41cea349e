/* The DOS entry. DOS loads the .COM at 100h of a segment that starts with
 * the PSP, points every segment register at it, gives it all free memory and
 * puts the stack at the top of the segment (FFFEh, or lower when less than
 * 64 KiB is free). The heap takes what lies between the end of the image and
 * the stack, less what the stack needs. */
#include "platform/dos_family/cmdline.h"
#include "platform/dos/dos.h"
#include "platform/dos/internal.h"
#include "platform/platform.h"

/* Bytes kept for the stack below the top of the segment: the deepest call
 * chain takes well under 1 KiB. */
#define DOS_STACK_RESERVE 2048

extern "C" uint8_t dos_image_end[];

/* The stack pointer DOS gave, saved by the start-up code. */
extern "C" uint16_t dos_initial_stack;
uint16_t dos_initial_stack;

extern "C" [[noreturn]] void dos_start(void);

#define STRINGIFY(x) #x
#define STRING(x) STRINGIFY(x)

/* The first instructions of the program, at 100h. Before any compiled code
 * runs: the upper halves of ESP and EBP are cleared (the compiler's code
 * addresses the stack through them), the direction flag is cleared as the
 * compiler assumes, memory is checked and the BSS is zeroed. */
asm(R"(
    .section .startup, "ax"
    .globl _start
_start:
    cld
    movzwl %sp, %esp
    xorl %ebp, %ebp
    cmpl $dos_image_end + )" STRING(DOS_STACK_RESERVE) R"(, %esp
    jb 1f
    movl $dos_bss_start, %edi
    movl $dos_bss_end, %ecx
    subl %edi, %ecx
    xorl %eax, %eax
    rep stosb
    movw %sp, dos_initial_stack
    calll dos_start
1:
    movw $0x4000, %ax
    movw $2, %bx
    movw $2f - 3f, %cx
    movw $3f, %dx
    int $0x21
    movw $0x4C01, %ax
    int $0x21
3:
    .ascii "ZOLB: Not enough memory\r\n"
2:
    .text
)");

/* The command tail holds at most 127 bytes (81h to FFh), so it splits into
 * at most 64 arguments. */
enum { TAIL_CAPACITY = 127, ARGUMENT_CAPACITY = TAIL_CAPACITY / 2 + 1 };

static char tail[TAIL_CAPACITY];
static char argument_text[TAIL_CAPACITY + 1];
/* The program, the arguments, and the null pointer after the last. */
static char *arguments[1 + ARGUMENT_CAPACITY + 1];

/* Splits the command tail of the PSP into arguments[1...]; returns argc. */
static int split_command_tail(void)
{
    uint16_t psp = dos_program_segment();
    size_t length = dos_far_byte(psp, PSP_TAIL_LENGTH);
    if (length > TAIL_CAPACITY)
        length = TAIL_CAPACITY;
    for (size_t i = 0; i < length; ++i)
        tail[i] = static_cast<char>(dos_far_byte(psp, static_cast<uint16_t>(PSP_TAIL + i)));
    size_t count = cmdline_split(tail, length, argument_text, arguments + 1, ARGUMENT_CAPACITY);
    return static_cast<int>(1 + count);
}

extern "C" void dos_start(void)
{
    uintptr_t heap_end = dos_initial_stack - DOS_STACK_RESERVE;
    dos_heap_init(dos_image_end, reinterpret_cast<uint8_t *>(heap_end));
    static char fallback_name[] = "ZOLB";
    const char *path = dos_program_path();
    arguments[0] = path != nullptr ? const_cast<char *>(path) : fallback_name;
    int argc = split_command_tail();
    dos_exit(static_cast<uint8_t>(zolb_main(argc, arguments)));
}
