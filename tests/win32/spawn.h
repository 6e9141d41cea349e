/* Starting zolb.exe with chosen standard handles, for the Windows stream tests. */
#ifndef ZOLB_TESTS_WIN32_SPAWN_H
#define ZOLB_TESTS_WIN32_SPAWN_H

#include <windows.h>

#include <string>

/* The path of zolb.exe, as given on the test's command line; a Unix path
 * (what ctest passes under Wine) is named by Wine's drive Z:. */
void set_zolb_path(const char *path);

/* Starts zolb.exe with `arguments` after argument 0 and the three handles
 * (none leaves that handle closed), in an environment of PATH and the
 * `variables` ("NAME=VALUE" each followed by a NUL) only. Returns the process
 * handle, or none. */
HANDLE spawn_zolb(const std::string &arguments, HANDLE in, HANDLE out, HANDLE err,
                  const std::string &variables = "");

/* A pipe whose one end the child inherits: `child_reads` picks which. */
struct pipe_ends {
    HANDLE read;
    HANDLE write;
};
pipe_ends make_pipe(bool child_reads);

/* The exit status once the process has ended, or -1 if it runs on for
 * `timeout_ms`. */
long wait_status(HANDLE process, DWORD timeout_ms = 20000);

/* The bytes a pipe holds within `timeout_ms`, at least `wanted` of them or
 * whatever came by then. */
std::string read_pipe(HANDLE pipe, size_t wanted, DWORD timeout_ms = 10000);

/* A file in the temporary directory, made with `bytes`, and its handle opened
 * with `access` for the child to inherit. */
HANDLE temp_file(const std::string &bytes, DWORD access, std::string *path = nullptr);
/* The bytes of the file at `path`, which is then deleted. */
std::string take_file_bytes(const std::string &path);

/* zolb.exe's standard error, in a file: read once the process has ended. */
struct error_file {
    std::string path;
    HANDLE handle = temp_file("", GENERIC_WRITE, &path);
    std::string take()
    {
        CloseHandle(handle);
        return take_file_bytes(path);
    }
};

/* The reason zolb.exe gives for a system error: the system's message without
 * its line end and final full stop. */
std::string system_reason(DWORD code);

#endif
