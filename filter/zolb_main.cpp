/* ZOLB: copies standard input to standard output, writing c2 for every c1.
 *
 *   zolb c1 c2 < in > out
 *
 * The catalog is opened before the arguments are looked at, so that even the
 * argument errors speak the user's language. */
#include "catalog/catalog.h"
#include "filter/copy.h"
#include "filter/messages.h"
#include "filter/parse_char.h"
#include "platform/platform.h"
#include "filter/report.h"
#include "filter/usage.h"

int zolb_main(int argc, char **argv)
{
    int descriptor = catalog_open("zolb", 0);
    /* The system's reason after a text of the catalog speaks its language. */
    if (descriptor == CATALOG_LOADED)
        platform_reasons_in_language(platform_messages_language());

    /* A wrong call: the error line, the usage screen, status 1. */
    if (argc != 3) {
        report_failure(message_text(descriptor, argc < 3 ? message_not_enough_arguments
                                                         : message_too_many_arguments),
                       nullptr);
        print_usage(descriptor);
        catalog_close(descriptor);
        return 1;
    }

    /* A file that is its own output: the copy would read what it wrote. */
    if (platform_input_is_output()) {
        report_failure(message_text(descriptor, message_input_is_output), nullptr);
        catalog_close(descriptor);
        return 1;
    }

    int16_t match = parse_char(argv[1]);
    int16_t replacement = parse_char(argv[2]);
    const char *reason = nullptr;
    int status = 0;
    switch (copy_stream(match, replacement, &reason)) {
    case COPY_DONE:
        break;
    case COPY_READ_FAILED:
        report_failure(message_text(descriptor, message_read_error), reason);
        status = 1;
        break;
    case COPY_WRITE_FAILED:
        report_failure(message_text(descriptor, message_write_error), reason);
        status = 1;
        break;
    case COPY_READER_GONE:
        status = 1;
        break;
    }
    catalog_close(descriptor);
    return status;
}
