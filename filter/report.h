/* Writing to standard error: the one place that reports a failure. */
#ifndef ZOLB_FILTER_REPORT_H
#define ZOLB_FILTER_REPORT_H

/* Writes `text` to standard error as it stands. */
void write_error_text(const char *text);

/* Writes the line "ZOLB: " `text`, and ": " `reason` when there is a reason. */
void report_failure(const char *text, const char *reason);

#endif
