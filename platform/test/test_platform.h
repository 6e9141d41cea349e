/* The test platform: platform.h implemented in memory, for unit tests and
 * fuzzers only. Standard streams are buffers, catalog files are in-memory
 * files, the heap counts its blocks and can fail a chosen call, and every case
 * starts from test_platform_reset(). Release builds never contain it. */
#ifndef ZOLB_TEST_PLATFORM_H
#define ZOLB_TEST_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

/* Empties the message table, sets the catalog's open state back, and forgets
 * every file, variable, stream, and heap setting. Blocks still live are
 * released. */
void test_platform_reset();

void test_set_env(const char *name, const char *value); /* value none: unset */

/* An in-memory file. `fail_after`, when not negative, makes a read error of the
 * byte at that position. */
void test_add_file(const std::string &path, const std::string &bytes, long fail_after = -1);
/* A file whose middle is never stored: `head`, then `fill_size` bytes of
 * `fill` repeated (the last repetition cut), then `tail`; for catalogs far
 * larger than a test should hold. */
void test_add_generated_file(const std::string &path, const std::string &head,
                             const std::string &fill, uint64_t fill_size, const std::string &tail);
/* While the file at `path` is read, each byte read appends `piece` to it, up
 * to `limit` bytes in all: a log that is written to while it loads. */
void test_grow_file_while_read(const std::string &path, const std::string &piece, size_t limit);
/* A path that exists but is a directory: it cannot be opened. */
void test_add_directory(const std::string &path);
/* The rule platform_is_one_name answers by: DOS's (dos_is_one_name) after a
 * reset. */
void test_set_one_name_rule(bool (*rule)(const char *text));
/* What platform_installed_catalog_folder answers (none after a reset). The
 * language and the folder list are the variables LANG and NLSPATH. */
void test_set_installed_catalog_folder(const char *folder);
size_t test_installed_catalog_folder_calls();
/* The language platform_reasons_in_language was given ("(none)" for none),
 * or none when it was not called. */
const char *test_reasons_language();
/* Every path platform_file_open was asked for, in order. */
const std::vector<std::string> &test_opened_paths();
size_t test_open_files(); /* files opened and not yet closed */

/* Standard input: its bytes, at most `chunk` bytes a read (0: no limit), and a
 * read error instead of the end when `fail_at_end` is set. */
void test_set_stdin(const std::string &bytes, size_t chunk = 0, bool fail_at_end = false);
/* Standard output fails once `limit` bytes have been written, with `result`
 * (PLATFORM_IO_FAILED or PLATFORM_IO_PEER_GONE) and the reason "test: full". */
void test_fail_stdout_after(size_t limit, int result);
const std::string &test_stdout();
const std::string &test_stderr();
size_t test_stdin_reads(); /* calls of platform_stdin_read so far */

/* What platform_input_is_output answers (false after a reset), and how often
 * it was asked. */
void test_set_input_is_output(bool same);
size_t test_input_is_output_calls();

/* Each platform_copy_translation call, with the reads of standard input
 * made before it. */
struct test_copy_translation {
    bool translating;
    uint8_t match;
    uint8_t replacement;
    size_t reads_before;
};
const std::vector<test_copy_translation> &test_copy_translations();

/* The buffer platform_copy_buffer hands out (default 4096 bytes). */
void test_set_copy_buffer(size_t capacity);

/* What platform_run_secret gives: the 16 bytes of `secret`, or, with none,
 * no secret at all. After a reset, 16 fixed bytes: the tests' runs are
 * alike. */
void test_set_run_secret(const uint8_t *secret);
size_t test_run_secret_calls();

/* The heap: the n-th allocation or resize from now on fails (1 = the next; 0 =
 * none fails). */
void test_fail_heap_call(long n);
long test_heap_calls();   /* allocations and resizes since the reset */
size_t test_live_blocks(); /* blocks allocated and not released */

/* Runs zolb_main with the given arguments (the program name is added). */
int test_run_main(const std::vector<std::string> &args);

#endif
