/* The DOS services the platform uses: int 21h calls, and byte reads outside
 * the program's own segment.
 *
 * A .COM program lives in one 64 KiB segment (CS = DS = ES = SS), so a
 * pointer's value is its offset in that segment and can be handed to DOS in
 * DX as it is. The compiler's code addresses through the 32-bit registers;
 * their upper halves are zero (the start-up sees to ESP and EBP). */
#ifndef ZOLB_PLATFORM_DOS_DOS_H
#define ZOLB_PLATFORM_DOS_DOS_H

#include <stddef.h>
#include <stdint.h>

/* The registers of an int 21h call, in and out. */
struct dos_registers {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
};

/* Calls int 21h. Returns true when DOS sets the carry flag: an error, whose
 * code is then in ax. */
inline bool dos_call(dos_registers &r)
{
    bool carry;
    asm volatile("int $0x21"
                 : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
                 :
                 : "memory");
    return carry;
}

/* The offset of an object in the program's segment, as DOS takes it in DX. */
inline uint16_t dos_offset(const void *p)
{
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

/* The program's segment, which is also its PSP's. */
inline uint16_t dos_program_segment(void)
{
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

/* A byte at segment:offset anywhere in the first megabyte. */
inline uint8_t dos_far_byte(uint16_t segment, uint16_t offset)
{
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\t"
                 "movb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset)));
    return value;
}

inline uint16_t dos_far_word(uint16_t segment, uint16_t offset)
{
    return static_cast<uint16_t>(dos_far_byte(segment, offset) |
                                 dos_far_byte(segment, static_cast<uint16_t>(offset + 1)) << 8);
}

/* Fields of the PSP, at the start of the program's segment. */
enum {
    PSP_MEMORY_TOP = 0x02,   /* the segment just past the program's memory */
    PSP_ENVIRONMENT = 0x2C,  /* the segment of the environment block */
    PSP_TAIL_LENGTH = 0x80,  /* the count of command-tail characters */
    PSP_TAIL = 0x81          /* the command tail, ended by a CR */
};

/* Reads up to `count` bytes from `handle` (function 3Fh). Returns the count
 * read, or -1 on an error. */
inline int32_t dos_read(uint16_t handle, void *buffer, uint16_t count)
{
    dos_registers r = {0x3F00, handle, count, dos_offset(buffer)};
    return dos_call(r) ? -1 : r.ax;
}

/* Writes `count` bytes to `handle` (function 40h). Returns the count DOS
 * wrote, which is short on a full disk, or -1 on an error. */
inline int32_t dos_write(uint16_t handle, const void *bytes, uint16_t count)
{
    dos_registers r = {0x4000, handle, count, dos_offset(bytes)};
    return dos_call(r) ? -1 : r.ax;
}

/* Ends the program with an exit status (function 4Ch). */
[[noreturn]] inline void dos_exit(uint8_t status)
{
    dos_registers r = {static_cast<uint16_t>(0x4C00 | status), 0, 0, 0};
    dos_call(r);
    __builtin_unreachable();
}

#endif
