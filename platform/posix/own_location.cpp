/* The program finds its catalogs relative to its own location, so that an
 * installation moved elsewhere (a prefix other than the configured one, a
 * DESTDIR staging put in place, the .tar.gz unpacked anywhere) still speaks
 * the user's language.
 *
 * Where it lies: /proc/self/exe, whose link the kernel has resolved already,
 * so one readlink and one existence check answer (a run that finds no folder
 * there, as from the build tree, costs two system calls, not a walk of every
 * name of the path). Where /proc is not mounted (a chroot, an early boot):
 * the path it was started by, which the kernel hands over in the auxiliary
 * vector (AT_EXECFN), or argv[0] when it holds a '/' (without one, it is a
 * name that was looked up in PATH, not a path); these may hold links, and are
 * resolved with realpath. A process with raised privileges (AT_SECURE)
 * trusts none of these, which are the caller's choice: it reads the
 * configured folder only, as it ignores NLSPATH and the language variables. */
#include "platform/posix/own_location.h"
#include "platform/posix/raised_privileges.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/auxv.h>
#endif

static const char *started_as;

void own_location_note_started_as(const char *argv0)
{
    started_as = argv0;
}

/* The folder of `program` (its first `folder_length` bytes), '/' and
 * `relative`, in a new block; none without memory. */
static char *join(const char *program, size_t folder_length, const char *relative)
{
    size_t relative_length = strlen(relative);
    char *joined = static_cast<char *>(malloc(folder_length + 1 + relative_length + 1));
    if (joined != nullptr) {
        memcpy(joined, program, folder_length);
        joined[folder_length] = '/';
        memcpy(joined + folder_length + 1, relative, relative_length + 1);
    }
    return joined;
}

char *folder_beside_resolved_program(const char *program, const char *relative)
{
    const char *last = strrchr(program, '/');
    if (last == nullptr)
        return nullptr;
    char *folder = join(program, static_cast<size_t>(last - program), relative);
    struct stat status;
    if (folder != nullptr && (stat(folder, &status) != 0 || !S_ISDIR(status.st_mode))) {
        free(folder);
        folder = nullptr;
    }
    return folder;
}

char *folder_beside_program(const char *program, const char *relative)
{
    char *resolved = realpath(program, nullptr);
    if (resolved == nullptr)
        return nullptr;
    /* realpath's result is absolute: it holds a '/' before the last name. */
    char *joined = join(resolved, static_cast<size_t>(strrchr(resolved, '/') - resolved), relative);
    free(resolved);
    if (joined == nullptr)
        return nullptr;
    char *folder = realpath(joined, nullptr);
    free(joined);
    return folder;
}

/* /proc/self/exe's link, in a new block; none where it cannot be read. */
static char *read_own_link(void)
{
    for (size_t capacity = 256; capacity <= 65536; capacity *= 2) {
        char *link = static_cast<char *>(malloc(capacity));
        if (link == nullptr)
            return nullptr;
        ssize_t length = readlink("/proc/self/exe", link, capacity);
        if (length >= 0 && static_cast<size_t>(length) < capacity) {
            link[length] = '\0';
            return link;
        }
        free(link);
        if (length < 0)
            return nullptr;
    }
    return nullptr;
}

const char *installed_catalog_folder(const char *configured, const char *from_bin)
{
    static const char *found;
    if (found != nullptr)
        return found;
    found = configured;
    if (from_bin == nullptr || posix_raised_privileges())
        return found;
    char *own = read_own_link();
    if (own != nullptr) {
        char *folder = folder_beside_resolved_program(own, from_bin);
        free(own);
        if (folder != nullptr)
            found = folder;
        return found;
    }
    const char *execfn = nullptr;
#if defined(__linux__) && defined(AT_EXECFN)
    execfn = reinterpret_cast<const char *>(getauxval(AT_EXECFN));
#endif
    const char *argv0 = started_as != nullptr && strchr(started_as, '/') != nullptr ? started_as : nullptr;
    const char *programs[] = {execfn, argv0};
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
