/*
 * Builds a failure line from several separate platform writes, with nothing joined in memory
 * first.
 */
#include "filter/report.h"

#include "catalog/text.h"
#include "platform/platform.h"

void write_error_text(const char *text)
{
    platform_stderr_write(text, text_length(text));
}

void report_failure(const char *text, const char *reason)
{
    write_error_text("ZOLB: ");
    write_error_text(text);
    // A null reason ends the line after `text`.
    if (reason != nullptr) {
        write_error_text(": ");
        write_error_text(reason);
    }
    write_error_text("\n");
}
