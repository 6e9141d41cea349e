/* The program finds its catalogs relative to its own location, so that an
 * installation moved elsewhere (a prefix other than the configured one, a
 * DESTDIR staging put in place, the .tar.gz unpacked anywhere) still speaks
 * the user's language.
 *
 * Where it lies: /proc/self/exe, which the kernel resolves itself; where
 * /proc is not mounted (a chroot, an early boot) the path it was started by,
 * which the kernel hands over in the auxiliary vector (AT_EXECFN), or
 * argv[0] when it holds a '/' (without one, it is a name that was looked up
 * in PATH, not a path). A process with raised privileges (AT_SECURE) trusts
 * none of these, which are the caller's choice: it reads the configured
 * folder only, as it ignores NLSPATH and the language variables. */
#include "platform/posix/own_location.h"

#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>

static const char *started_as;

void own_location_note_started_as(const char *argv0)
{
    started_as = argv0;
}

char *folder_beside_program(const char *program, const char *relative)
{
    char *resolved = realpath(program, nullptr);
    if (resolved == nullptr)
        return nullptr;
    /* realpath's result is absolute: it holds a '/' before the last name. */
    size_t folder_length = static_cast<size_t>(strrchr(resolved, '/') - resolved);
    size_t relative_length = strlen(relative);
    char *joined = static_cast<char *>(malloc(folder_length + 1 + relative_length + 1));
    char *folder = nullptr;
    if (joined != nullptr) {
        memcpy(joined, resolved, folder_length);
        joined[folder_length] = '/';
        memcpy(joined + folder_length + 1, relative, relative_length + 1);
        folder = realpath(joined, nullptr);
        free(joined);
    }
    free(resolved);
    return folder;
}

const char *installed_catalog_folder(const char *configured, const char *from_bin)
{
    static const char *found;
    if (found != nullptr)
        return found;
    found = configured;
    if (from_bin == nullptr || getauxval(AT_SECURE) != 0)
        return found;
    const char *execfn = reinterpret_cast<const char *>(getauxval(AT_EXECFN));
    const char *argv0 = started_as != nullptr && strchr(started_as, '/') != nullptr ? started_as : nullptr;
    const char *programs[] = {"/proc/self/exe", execfn, argv0};
    for (const char *program : programs) {
        if (program == nullptr)
            continue;
        char *folder = folder_beside_program(program, from_bin);
        if (folder != nullptr) {
            found = folder;
            break;
        }
    }
    return found;
}
