/* A catalog candidate that is a named pipe is no catalog: zolb.exe must not
 * read from it (it would show what the pipe sends, or wait for ever for a
 * pipe that sends nothing), and the search goes on to the next candidate.
 *
 * The pipe is served here, at the first candidate of the first NLSPATH
 * entry (NLSPATH=\\.\pipe\zolb-test-PID with LANG=de: \\.\pipe\...\de\zolb);
 * the next entry is a folder with a German catalog. */
#include "tests/win32/spawn.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

const char german_line[] = "ZOLB: Zu wenige Argumente\r\n";

/* A folder of the temporary directory holding zolb.de, removed at the end. */
struct catalog_folder {
    std::string path;
    std::string file;
    catalog_folder()
    {
        char dir[MAX_PATH];
        GetTempPathA(sizeof dir, dir);
        path = std::string(dir) + "zolb-catalog-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(path.c_str(), nullptr);
        file = path + "\\zolb.de";
        HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        static const char text[] = "1.0:Zu wenige Argumente\n";
        DWORD written = 0;
        WriteFile(h, text, sizeof text - 1, &written, nullptr);
        CloseHandle(h);
    }
    ~catalog_folder()
    {
        DeleteFileA(file.c_str());
        RemoveDirectoryA(path.c_str());
    }
};

/* Waits up to `timeout_ms` for an overlapped call to end; whether it did. */
bool finished(HANDLE handle, OVERLAPPED &call, DWORD timeout_ms)
{
    if (WaitForSingleObject(call.hEvent, timeout_ms) != WAIT_OBJECT_0) {
        CancelIo(handle);
        return false;
    }
    DWORD done = 0;
    return GetOverlappedResult(handle, &call, &done, FALSE) != 0;
}

TEST(win32_catalog, a_named_pipe_candidate_is_skipped)
{
    const struct {
        const char *name;
        const char *sends; /* none: a pipe that sends nothing and stays open */
    } cases[] = {
        {"a pipe that sends a catalog", "1.0:aus der Pipe\n"},
        {"a pipe that sends nothing", nullptr},
    };
    catalog_folder german;
    for (const auto &c : cases) {
        std::string folder = "\\\\.\\pipe\\zolb-test-" + std::to_string(GetCurrentProcessId());
        HANDLE pipe = CreateNamedPipeA((folder + "\\de\\zolb").c_str(),
                                       PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
                                       PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
        ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << c.name;
        OVERLAPPED connecting = {};
        connecting.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (!ConnectNamedPipe(pipe, &connecting)) {
            DWORD error = GetLastError();
            ASSERT_TRUE(error == ERROR_IO_PENDING || error == ERROR_PIPE_CONNECTED)
                << c.name << ": error " << error;
        }

        error_file errors;
        std::string variables = "LANG=de";
        variables.push_back('\0');
        variables += "NLSPATH=" + folder + ";" + german.path;
        variables.push_back('\0');
        HANDLE zolb = spawn_zolb("x", nullptr, nullptr, errors.handle, variables);
        ASSERT_NE(zolb, nullptr) << c.name;

        /* The program opens the candidate (whether it then reads or not): the
         * pipe is connected, and the catalog goes in before its end. */
        EXPECT_TRUE(finished(pipe, connecting, 10000)) << c.name << ": the candidate was not opened";
        if (c.sends != nullptr) {
            OVERLAPPED writing = {};
            writing.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
            DWORD length = static_cast<DWORD>(strlen(c.sends));
            if (WriteFile(pipe, c.sends, length, nullptr, &writing) || GetLastError() == ERROR_IO_PENDING)
                finished(pipe, writing, 10000);
            CloseHandle(writing.hEvent);
            CloseHandle(pipe);
            pipe = nullptr;
        }
        EXPECT_EQ(wait_status(zolb, 10000), 1) << c.name;
        std::string shown = errors.take();
        EXPECT_EQ(shown.substr(0, sizeof german_line - 1), german_line) << c.name;
        if (pipe != nullptr)
            CloseHandle(pipe);
        CloseHandle(connecting.hEvent);
    }
}

} // namespace
