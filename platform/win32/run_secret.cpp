/* The run's secret, from the system's generator: BCryptGenRandom of
 * bcrypt.dll. The DLL is loaded here, when the message table first needs the
 * secret (a catalog of a thousand keys and more), and not imported: an
 * imported DLL is loaded at every start, and bcrypt.dll made each start under
 * Wine a quarter slower (23 ms against 18). It is loaded from the system's
 * folder alone, never from beside the program or the working folder. */
#include "platform/platform.h"

#include <windows.h>
#include <bcrypt.h>

typedef NTSTATUS(WINAPI *generator_function)(BCRYPT_ALG_HANDLE, PUCHAR, ULONG, ULONG);

bool platform_run_secret(uint8_t secret[16])
{
    HMODULE bcrypt = LoadLibraryExW(L"bcrypt.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (bcrypt == nullptr)
        return false;
    bool given = false;
    FARPROC found = GetProcAddress(bcrypt, "BCryptGenRandom");
    if (found != nullptr) {
        /* Through void (*)(void), the cast that says a function's type is
         * known to be other than GetProcAddress's. */
        generator_function generate =
            reinterpret_cast<generator_function>(reinterpret_cast<void (*)(void)>(found));
        given = generate(nullptr, secret, 16, BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
    }
    FreeLibrary(bcrypt);
    return given;
}
