/* The start-up information for CreateProcess that gives the child the three
 * standard handles chosen (none leaves that handle closed), for the Windows
 * test programs that start zolb.exe. */
#ifndef ZOLB_TESTS_WIN32_STARTUP_INFO_H
#define ZOLB_TESTS_WIN32_STARTUP_INFO_H

#include <windows.h>

inline STARTUPINFOA startup_with_handles(HANDLE in, HANDLE out, HANDLE err)
{
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    return startup;
}

#endif
