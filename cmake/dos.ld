/* A DOS .COM program: one 64 KiB segment (CS = DS = ES = SS) whose first
 * 256 bytes are the PSP, so the image starts at 100h with the start-up code.
 * The file holds code, read-only data and data; the BSS follows them in
 * memory and is zeroed by the start-up (DOS does not). The link makes an ELF
 * file (the linker collects no garbage sections in a binary output), which
 * objcopy -O binary turns into the .COM.
 *
 * A program that needs its stack inside its image (the DOSBox runner, which
 * shrinks its memory before EXEC) links with --defsym=dos_stack_size=N and
 * gets N bytes after the BSS, up to dos_stack_top. */
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.startup))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    /* Nothing runs static constructors: the code must need none. */
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    ASSERT(SIZEOF(.init_array) == 0, "static constructors are not supported")

    .bss (NOLOAD) : {
        dos_bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(4);
        dos_bss_end = .;
    }
    dos_stack_bottom = .;
    . += DEFINED(dos_stack_size) ? dos_stack_size : 0;
    dos_stack_top = .;
    dos_image_end = .;
    ASSERT(dos_image_end <= 0xF000, "the program does not leave room for a stack in its segment")

    /DISCARD/ : {
        *(.eh_frame .eh_frame_hdr .gcc_except_table .note .note.* .comment .fini_array* .dtors*)
        *(.got .got.plt .plt .rel.* .dynamic .interp)
    }
}
