/*
 * Runs the program under test as a child process and collects what it leaves behind. The path
 * stored by set_zolb_path is shared state that spawn_zolb reads, so it has to be set before the
 * first spawn. make_pipe and temp_file create handles the child can inherit; spawn_zolb passes
 * them on and closes none of them, so the caller still owns its copies. The process handle it
 * returns goes to wait_status, which closes it.
 */
#include "tests/win32/spawn.h"
#include "tests/win32/startup_info.h"
#include "tests/win32/whole_file.h"

#include <stdio.h>

static std::string zolb_path;

void set_zolb_path(const char *path)
{
    zolb_path = path;
    // "/b/zolb.exe" becomes "Z:\b\zolb.exe"; a path without a leading slash stays as given.
    if (!zolb_path.empty() && zolb_path[0] == '/') {
        for (char &c : zolb_path)
            if (c == '/')
                c = '\\';
        zolb_path = "Z:" + zolb_path;
    }
}

HANDLE spawn_zolb(const std::string &arguments, HANDLE in, HANDLE out, HANDLE err,
                  const std::string &variables)
{
    // The quotes keep a path with spaces together as argument 0.
    std::string line = "\"" + zolb_path + "\" " + arguments;
    std::string environment = "PATH=C:\\windows\\system32;C:\\windows";
    environment.push_back('\0');
    environment += variables;
    // Each variable brings its own NUL, so this one is the empty entry that ends the block.
    environment.push_back('\0');
    STARTUPINFOA startup = startup_with_handles(in, out, err);
    PROCESS_INFORMATION process;
    if (!CreateProcessA(zolb_path.c_str(), &line[0], nullptr, nullptr, TRUE, 0,
                        &environment[0], nullptr, &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

pipe_ends make_pipe(bool child_reads)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    pipe_ends ends = {nullptr, nullptr};
    if (!CreatePipe(&ends.read, &ends.write, &inherit, 0))
        return ends;
    /* Only the child's end is inherited, or the pipe never sees its end. */
    SetHandleInformation(child_reads ? ends.write : ends.read, HANDLE_FLAG_INHERIT, 0);
    return ends;
}

long wait_status(HANDLE process, DWORD timeout_ms)
{
    if (WaitForSingleObject(process, timeout_ms) != WAIT_OBJECT_0) {
        TerminateProcess(process, 99);
        // Termination is asynchronous: without this wait the child could still hold its files open
        // on return.
        WaitForSingleObject(process, INFINITE);
        CloseHandle(process);
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return static_cast<long>(code);
}

std::string read_pipe(HANDLE pipe, size_t wanted, DWORD timeout_ms)
{
    std::string got;
    DWORD waited = 0;
    while (got.size() < wanted) {
        DWORD available = 0;
        // Peeking first keeps ReadFile from blocking on an empty pipe past the timeout.
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
            break; /* the writer has gone */
        if (available == 0) {
            if (waited >= timeout_ms)
                break;
            Sleep(10);
            // Only idle time counts, summed over the whole call and not reset when data arrives.
            waited += 10;
            continue;
        }
        char buffer[4096];
        // With 4 wanted and 10 available, 4 are read and 6 stay in the pipe for the next call.
        size_t take = wanted - got.size();
        if (take > available)
            take = available;
        if (take > sizeof buffer)
            take = sizeof buffer;
        DWORD read = 0;
        if (!ReadFile(pipe, buffer, static_cast<DWORD>(take), &read, nullptr))
            break;
        got.append(buffer, read);
    }
    return got;
}

HANDLE temp_file(const std::string &bytes, DWORD access, std::string *path)
{
    char dir[MAX_PATH], name[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    GetTempFileNameA(dir, "zlb", 0, name);
    HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_TEMPORARY, nullptr);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    // The second open starts at position 0 with the caller's access, and its sharing lets the file
    // be opened again meanwhile.
    h = CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                    OPEN_EXISTING, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (path != nullptr)
        *path = name;
    return h;
}

std::string take_file_bytes(const std::string &path)
{
    std::string bytes;
    if (read_whole_file(path.c_str(), bytes))
        DeleteFileA(path.c_str());
    return bytes;
}

std::string system_reason(DWORD code)
{
    char text[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, text, sizeof text, nullptr);
    std::string reason(text, n);
    // Trailing blanks go first, so that "Denied.\r\n" ends in its full stop and becomes "Denied".
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n' || reason.back() == ' '))
        reason.pop_back();
    if (!reason.empty() && reason.back() == '.')
        reason.pop_back();
    return reason;
}
