/* The seam between ZOLB's core (filter/, catalog/) and the system it runs on.
 *
 * The core includes this header and the compiler's freestanding headers, nothing
 * else. Each kind of system builds one platform library that implements every
 * function below (posix/, dos/, win32/; test/ for the unit tests and fuzzers),
 * from its own folder and from the shared ones, whose files its CMakeLists.txt
 * names: dos_family/ for what DOS and Windows do alike (catalog_questions.cpp
 * answers the catalog search for both), portable/ for what needs no system
 * (translate_block.cpp, the copy loop's kernel of every system but POSIX,
 * which builds its own). The platform also owns the process entry: it turns
 * its command line into argc/argv, calls zolb_main and ends the process with
 * the status it returns.
 *
 * Text mode is the platform's business: the core sees the bytes after any
 * conversion (on DOS and Windows: CR dropped, Ctrl-Z ends the data, LF written as
 * CR LF), and writes bytes the platform converts.
 */
#ifndef ZOLB_PLATFORM_H
#define ZOLB_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

/* The whole program: returns the exit status once standard output has been
 * flushed (a failed flush is reported as a write error, status 1). Called
 * once by the platform's entry, which then only ends the process, and by
 * tests, in-process, after a reset of the module state. */
int zolb_main(int argc, char **argv);

/* Results of the standard-stream functions, each of its own value. */
enum platform_io_result {
    PLATFORM_IO_OK = 0,
    PLATFORM_IO_FAILED = -1,    /* an error; *reason holds the system's text or none */
    PLATFORM_IO_PEER_GONE = -2  /* the reader of standard output has gone: end quietly */
};

/* Reads up to `capacity` (> 0) bytes of standard input into `buffer`.
 * Returns the count read (> 0), 0 at the end of the data, or
 * PLATFORM_IO_FAILED with *reason set to the system's reason text (or to none).
 * Interrupted reads are retried. Never returns 0 before the end. */
ptrdiff_t platform_stdin_read(uint8_t *buffer, size_t capacity, const char **reason);

/* Writes all `size` bytes to standard output, or fails. The platform may hold
 * them in a buffer of its own (platform_stdout_flush empties it). Partial writes
 * and interruptions are retried inside; a write that cannot finish is an error.
 * Returns PLATFORM_IO_OK, PLATFORM_IO_FAILED (with *reason) or
 * PLATFORM_IO_PEER_GONE. Windows, where standard output writes over the file
 * standard input reads (a translation in place: platform_input_is_output said
 * no for it), first plays the whole copy through, with the translation of
 * platform_copy_translation and the sizes the copy's reads asked for, and
 * fails the first write, writing nothing, when any write would reach input
 * not yet read; each write is checked against the input's position too. */
int platform_stdout_write(const uint8_t *bytes, size_t size, const char **reason);

/* Writes out whatever standard output still holds. Results as for
 * platform_stdout_write. Windows ends the file of a translation in place
 * where the output ends, once standard input has reached its end. */
int platform_stdout_flush(const char **reason);

/* Writes `size` bytes to standard error, unbuffered. Failures are not reported:
 * there is nowhere left to report them. */
void platform_stderr_write(const char *bytes, size_t size);

/* Whether standard input and standard output are one file such that the copy
 * would read what it has written: the same regular file, with bytes left after
 * the input's position, and the output appending, or its position after the
 * input's, or one position shared by both (one open file behind both
 * streams). Not so when the output has a position of its own at or behind
 * the input's: each block is then written where it was read or before, a
 * translation in place. A system that cannot tell two streams of one file
 * apart answers false; one that knows them for one file but cannot see
 * whether the output appends, or where either stream stands, answers true
 * (a refusal loses nothing; a copy that reads its output back does).
 * Changes nothing another process can see where the system compares the two
 * streams without moving anything (POSIX: kcmp); where it cannot, a position
 * moved to find the answer is put back at once, and a process that shares it
 * may see the move in between. */
bool platform_input_is_output(void);

/* The copy loop's buffer, owned by the platform for the whole run, sized for
 * the system (large where memory is plenty, small in a 64 KiB segment) and
 * for the streams. Sets *capacity to its size. Called once, right before the
 * copy: the platform may ready its streams for the copy there (POSIX notes
 * what they are, to ask for larger pipes once the copy has moved enough). */
uint8_t *platform_copy_buffer(size_t *capacity);

/* What the copy does to each byte, said once before its first read: each
 * byte equal to `match` becomes `replacement` when `translating`, and none
 * changes when not. For a platform whose writes depend on it: Windows plays a
 * translation in place through with it (platform_stdout_write), as its text
 * mode writes each LF the translation leaves or makes as CR LF. The other
 * platforms keep nothing. */
void platform_copy_translation(bool translating, uint8_t match, uint8_t replacement);

/* The copy loop's kernel: replaces every byte of `bytes` equal to `match` by
 * `replacement`, in place. It lives behind the seam so that a platform may
 * carry builds of it for wider vector units and use the widest that the
 * processor it runs on has; a platform that builds one version of each
 * function wraps the portable loop of platform/portable/translate_loop.h. */
void platform_translate_block(uint8_t *bytes, size_t size, uint8_t match, uint8_t replacement);

/* Catalog files. */
struct platform_file;

enum {
    PLATFORM_FILE_END = -1,   /* platform_file_getc: the end of the file */
    PLATFORM_FILE_ERROR = -2  /* platform_file_getc: a read error */
};

/* Opens a file for reading by path, in the system's text mode. A path that
 * names a directory, or anything else that cannot be read as a file, cannot
 * be opened. Returns none on failure. The file is read no further than its
 * size when it was opened: what is written to it later, while it is read,
 * lies after its end. */
struct platform_file *platform_file_open(const char *path);

/* The next byte (0 to 255), PLATFORM_FILE_END, or PLATFORM_FILE_ERROR.
 * Buffered: cheap to call per byte. */
int platform_file_getc(struct platform_file *file);

/* Closes a file opened by platform_file_open. */
void platform_file_close(struct platform_file *file);

/* Whether `text`, put between two separators of a path of this system, names
 * one entry inside the folder before it: it holds no separator or drive, and
 * the system does not read it as that folder itself, its parent, or more than
 * one name. POSIX: no '/' or '\\' (a catalog path's '\\' is opened as '/'),
 * and not "." or "..". DOS and Windows: no '/', '\\' or ':' (a drive's, or a
 * stream's), and not made only of dots and blanks, which their path rules
 * read as the folder or folders above; DOS: no wildcard '*' or '?' either.
 * The empty text is a name: it adds nothing to the path. */
bool platform_is_one_name(const char *text);

/* What the catalog search asks the system. Each text stays valid for the
 * whole run; none means the system has no answer.
 *
 * The language of messages, as the system names it: POSIX, LC_ALL when set
 * and not empty, else LC_MESSAGES when set and not empty, else LANG; DOS and
 * Windows, LANG. A variable present with an empty value is set: the empty
 * language. None when nothing names one, and on POSIX in a program with
 * raised privileges (set-user-ID), which ignores the caller's environment. */
const char *platform_messages_language(void);

/* The catalog search loaded a catalog for `language` (the text
 * platform_messages_language gave it, which lasts the run): the reasons that
 * the standard-stream functions give from then on are in that language where
 * the system has them so without converting anything, so that a failure line
 * speaks one language; English otherwise, as before the call. Called by
 * zolb_main at most once, before the copy, and only after a catalog was
 * loaded (so never in a program with raised privileges, which has no
 * language). POSIX: the C library's texts (platform/posix/system_reason.cpp
 * says which files and when); DOS and Windows keep their reasons as they are. */
void platform_reasons_in_language(const char *language);

/* The list of catalog folders the user gave: NLSPATH's value, folders
 * separated by ';', as it is (an empty value is an empty list). None when
 * NLSPATH is not set, and as for the language with raised privileges. */
const char *platform_catalog_folders(void);

/* The one catalog folder of this installation, searched when the user gave
 * no list: a whole path, whatever characters it holds. POSIX: the folder
 * beside the program where it can tell where it lies and that folder exists,
 * else the configured one. DOS and Windows: none, as no installation folder
 * is known there. Asked only when platform_catalog_folders gives none. */
const char *platform_installed_catalog_folder(void);

/* A secret of this run: 16 bytes chosen afresh at each start, which nothing
 * outside the process can know or choose; false where the system gives
 * none. The message table keys its insert index with it (a catalog of any
 * keys then loads in time linear in its lines), and asks only when it makes
 * that index, at a thousand keys: an ordinary run never asks. POSIX: on
 * Linux the random bytes the kernel hands every process at its start (the
 * auxiliary vector's AT_RANDOM), no system call; elsewhere /dev/urandom.
 * Windows: the system's generator (msvcrt's rand_s). DOS: no index,
 * so none is asked for. */
bool platform_run_secret(uint8_t secret[16]);

/* The heap. A failed allocation or resize returns none and changes nothing. */
void *platform_alloc(size_t size);
void *platform_resize(void *block, size_t size);
void platform_release(void *block);

#endif
