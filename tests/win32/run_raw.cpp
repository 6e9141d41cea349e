/* Runs programs with raw command lines, for the e2e cases under Wine.
 *
 *   zolb_run_raw.exe MANIFEST RESULTS
 *
 * Wine builds the command line of a program it starts from its Unix
 * arguments, quoting them by its own rules; the start-up splitting of zolb.exe
 * can only be tested with the exact line of each case. This runner reads the
 * cases from MANIFEST and starts each through CreateProcess with the line as
 * given, its standard handles on files, its own environment and directory, and
 * writes one line "status N" per case to RESULTS. All cases of a run share one
 * Wine start.
 *
 * MANIFEST is a list of lines "KEY HEX", the value hex-encoded so that it can
 * hold any byte. A case is the lines from "case" to "run":
 *   program  the program to start (a Windows path)
 *   line     the complete command line, argument 0 included
 *   dir      the working directory
 *   env      one NAME=VALUE of the environment, which holds nothing else
 *   stdin, stdout, stderr   files for the standard handles; an empty value
 *            leaves that handle closed
 *   stdout_mode  how standard output is opened, when not made anew (the
 *            handles are opened here: a shell refuses some of these):
 *            "append"    the existing file, to append only
 *            "update"    the existing file for reading and writing, at its start
 *            "update:N"  the same, moved to position N
 *            "stdin"     the standard input's own handle, which is then opened
 *                        for reading and writing: one position for both
 *            "stdin duplicated"  the same, through a duplicate of the handle
 * A case that cannot be started gets status -1 and a reason on the runner's
 * standard error; one that runs for more than 20 s is ended with status -2.
 */
#include "tests/support/hex_digit.h"
#include "tests/win32/startup_info.h"
#include "tests/win32/whole_file.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

struct run_case {
    std::string program, line, dir, stdin_path, stdout_path, stderr_path, stdout_mode;
    std::vector<std::string> env;
};

bool decode_hex(const std::string &hex, std::string &out)
{
    out.clear();
    if (hex.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = hex_digit_value(hex[i]), low = hex_digit_value(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out.push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

HANDLE open_handle(const std::string &path, DWORD access, DWORD disposition)
{
    if (path.empty())
        return nullptr;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

/* Standard output as the case's stdout_mode says; `in` is standard input's. */
HANDLE open_stdout(const run_case &c, HANDLE in)
{
    const std::string &mode = c.stdout_mode;
    if (mode.empty())
        return open_handle(c.stdout_path, GENERIC_WRITE, CREATE_ALWAYS);
    if (mode == "stdin")
        return in;
    if (mode == "stdin duplicated") {
        HANDLE duplicate = INVALID_HANDLE_VALUE;
        if (!DuplicateHandle(GetCurrentProcess(), in, GetCurrentProcess(), &duplicate, 0, TRUE,
                             DUPLICATE_SAME_ACCESS))
            return INVALID_HANDLE_VALUE;
        return duplicate;
    }
    if (mode == "append")
        return open_handle(c.stdout_path, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_EXISTING);
    if (mode.rfind("update", 0) != 0)
        return INVALID_HANDLE_VALUE;
    HANDLE out = open_handle(c.stdout_path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    if (out != INVALID_HANDLE_VALUE && mode.size() > 7 && mode[6] == ':') {
        LARGE_INTEGER to;
        to.QuadPart = _atoi64(mode.c_str() + 7);
        SetFilePointerEx(out, to, nullptr, FILE_BEGIN);
    }
    return out;
}

/* Starts one case and waits for it; returns its exit status. */
long run(const run_case &c, size_t index)
{
    bool one_handle = c.stdout_mode.rfind("stdin", 0) == 0;
    HANDLE in = open_handle(c.stdin_path, one_handle ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                            OPEN_EXISTING);
    HANDLE out = in == INVALID_HANDLE_VALUE ? INVALID_HANDLE_VALUE : open_stdout(c, in);
    HANDLE err = open_handle(c.stderr_path, GENERIC_WRITE, CREATE_ALWAYS);
    if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "case %u: cannot open a standard file (error %lu)\n",
                static_cast<unsigned>(index), GetLastError());
        for (HANDLE h : {in, out == in ? nullptr : out, err})
            if (h != nullptr && h != INVALID_HANDLE_VALUE)
                CloseHandle(h);
        return -1;
    }

    /* NAME=VALUE\0 ... \0\0 */
    std::string block;
    for (const std::string &e : c.env) {
        block += e;
        block.push_back('\0');
    }
    block.push_back('\0');
    block.push_back('\0');

    std::vector<char> line(c.line.begin(), c.line.end());
    line.push_back('\0');

    STARTUPINFOA startup = startup_with_handles(in, out, err);
    PROCESS_INFORMATION process;
    BOOL started = CreateProcessA(c.program.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                  block.data(), c.dir.empty() ? nullptr : c.dir.c_str(), &startup,
                                  &process);
    DWORD start_error = GetLastError();
    for (HANDLE h : {in, out == in ? nullptr : out, err})
        if (h != nullptr)
            CloseHandle(h);
    if (!started) {
        fprintf(stderr, "case %u: cannot start %s (error %lu)\n", static_cast<unsigned>(index),
                c.program.c_str(), start_error);
        return -1;
    }
    CloseHandle(process.hThread);
    long status;
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        status = -2;
    } else {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        status = static_cast<long>(code);
    }
    CloseHandle(process.hProcess);
    return status;
}

} // namespace

/* The manifest and the results are opened not to be inherited ('N'): only the
 * three standard handles of a case go to it. */
int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: zolb_run_raw MANIFEST RESULTS\n");
        return 2;
    }
    std::string manifest;
    if (!read_whole_file(argv[1], manifest)) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    FILE *results = fopen(argv[2], "wbN");
    if (results == nullptr) {
        fprintf(stderr, "cannot write %s\n", argv[2]);
        return 2;
    }

    run_case current;
    size_t index = 0;
    size_t at = 0;
    while (at < manifest.size()) {
        size_t end = manifest.find('\n', at);
        if (end == std::string::npos)
            end = manifest.size();
        std::string entry = manifest.substr(at, end - at);
        at = end + 1;
        if (!entry.empty() && entry.back() == '\r')
            entry.pop_back();
        if (entry.empty())
            continue;
        size_t blank = entry.find(' ');
        std::string key = entry.substr(0, blank);
        std::string value;
        if (blank != std::string::npos && !decode_hex(entry.substr(blank + 1), value)) {
            fprintf(stderr, "bad value in: %s\n", entry.c_str());
            return 2;
        }
        if (key == "case")
            current = run_case();
        else if (key == "program")
            current.program = value;
        else if (key == "line")
            current.line = value;
        else if (key == "dir")
            current.dir = value;
        else if (key == "env")
            current.env.push_back(value);
        else if (key == "stdin")
            current.stdin_path = value;
        else if (key == "stdout")
            current.stdout_path = value;
        else if (key == "stderr")
            current.stderr_path = value;
        else if (key == "stdout_mode")
            current.stdout_mode = value;
        else if (key == "run") {
            fprintf(results, "status %ld\n", run(current, index++));
            fflush(results);
        } else {
            fprintf(stderr, "unknown key: %s\n", key.c_str());
            return 2;
        }
    }
    fclose(results);
    return 0;
}
