/*
 * Mixes fixed text with messages looked up through `descriptor`, all sent by write_error_text.
 */
#include "filter/usage.h"

#include "filter/messages.h"
#include "filter/report.h"

void print_usage(int descriptor)
{
    // ZOLB_VERSION must be a string literal to join its neighbours.
    write_error_text("ZOLB " ZOLB_VERSION "\n");
    write_error_text("Copyright (C) 2026 The ZOLB developers. MIT License.\n");
    write_error_text("\n");

    write_error_text("ZOLB: ");
    write_error_text(message_text(descriptor, message_description));
    write_error_text("\n");

    write_error_text(message_text(descriptor, message_usage));
    write_error_text("\n");

    // One looked-up word stands for both input and output.
    const char *file = message_text(descriptor, message_file);
    write_error_text("  ZOLB c1 c2 < ");
    write_error_text(file);
    write_error_text(" > ");
    write_error_text(file);
    write_error_text("\n");
}
