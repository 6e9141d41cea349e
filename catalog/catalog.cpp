#include "catalog/catalog.h"

#include "catalog/line_reader.h"
#include "catalog/msgtab.h"
#include "platform/platform.h"
#include "catalog/text.h"

#include <stddef.h>
#include <stdint.h>

/* The result of the last load while a catalog is open; 0 when closed. */
static int open_state;

/* '.', up to four characters of the language, NUL. */
static char extension[6];

void catalog_reset(void)
{
    open_state = 0;
}

const char *catalog_lang_extension(const char *lang)
{
    if (lang[0] == '\0' || lang[0] == '.')
        return lang;
    size_t n = 0;
    extension[n++] = '.';
    for (size_t i = 0; i < 4 && lang[i] != '\0'; ++i)
        extension[n++] = lang[i];
    extension[n] = '\0';
    return extension;
}

/* Loads DIR\name.EXT, where DIR is `entry` (of `entry_length` bytes) followed,
 * when `subdir` is given, by a backslash and `subdir`. A backslash joins DIR
 * and name unless DIR already ends in one or in '/'; a '.' comes before a
 * non-empty extension unless it begins with one. A path that cannot be made
 * for want of memory is a file that cannot be opened. */
static int load_candidate(const char *entry, size_t entry_length, const char *subdir,
                          const char *name, const char *ext)
{
    size_t subdir_length = subdir != nullptr ? text_length(subdir) : 0;
    size_t name_length = text_length(name);
    size_t ext_length = text_length(ext);
    size_t size = entry_length + 1 + subdir_length + 1 + name_length + 1 + ext_length + 1;
    char *path = static_cast<char *>(platform_alloc(size));
    if (path == nullptr)
        return 0;
    char *end = text_put(path, entry, entry_length);
    if (subdir != nullptr) {
        *end++ = '\\';
        end = text_put(end, subdir, subdir_length);
    }
    if (end != path && end[-1] != '\\' && end[-1] != '/')
        *end++ = '\\';
    end = text_put(end, name, name_length);
    if (ext_length > 0) {
        if (ext[0] != '.')
            *end++ = '.';
        end = text_put(end, ext, ext_length);
    }
    *end = '\0';
    int loaded = catalog_load(path);
    platform_release(path);
    return loaded;
}

static bool holds_backslash(const char *text)
{
    for (; *text != '\0'; ++text) {
        if (*text == '\\')
            return true;
    }
    return false;
}

/* The language value of a search, with what its candidates need of it. */
struct language {
    const char *value;
    char prefix[3];       /* its first two characters */
    bool has_region_dash; /* a '-' as its third character */
};

/* Tries the candidates of one folder, `entry` of `entry_length` bytes, in
 * their order; whether one loaded (the open state holds its result). */
static bool search_folder(const char *entry, size_t entry_length, const language &lang,
                          const char *name)
{
    open_state = load_candidate(entry, entry_length, lang.value, name, "");
    if (open_state == 0)
        open_state = load_candidate(entry, entry_length, nullptr, name,
                                    catalog_lang_extension(lang.value));
    if (open_state == 0 && lang.has_region_dash)
        open_state = load_candidate(entry, entry_length, nullptr, name,
                                    catalog_lang_extension(lang.prefix));
    return open_state != 0;
}

/* Searches each non-empty ';'-separated entry of `folders` in turn. */
static int search_folders(const char *folders, const language &lang, const char *name)
{
    const char *entry = folders;
    for (;;) {
        size_t entry_length = 0;
        while (entry[entry_length] != '\0' && entry[entry_length] != ';')
            ++entry_length;
        if (entry_length > 0 && search_folder(entry, entry_length, lang, name))
            return CATALOG_LOADED;
        if (entry[entry_length] == '\0')
            return CATALOG_NOT_FOUND;
        entry += entry_length + 1;
    }
}

int catalog_open(const char *name, int flag)
{
    (void)flag; /* Kept for the callers that pass a flag: any flag opens alike
                 * (catalog.any_flag_opens_alike). */
    if (open_state != 0)
        return CATALOG_NO_SEARCH;
    if (holds_backslash(name)) {
        open_state = catalog_load(name);
        return open_state;
    }
    const char *value = platform_messages_language();
    if (value == nullptr)
        return CATALOG_NO_SEARCH;
    language lang = {value, {value[0], value[0] != '\0' ? value[1] : '\0', '\0'}, false};
    lang.has_region_dash = lang.prefix[1] != '\0' && value[2] == '-';
    /* The installation's folder is asked for only once there is a language,
     * so that no other run spends the system calls that find it. */
    const char *folders = platform_catalog_folders();
    const char *installed = folders == nullptr ? platform_installed_catalog_folder() : nullptr;
    if (folders == nullptr && installed == nullptr)
        return CATALOG_NO_SEARCH;
    /* The language names a folder beside the catalogs and a file name's
     * extension; one that the system reads as a path, or as a folder above,
     * would lead a candidate out of the catalog folder: it is not used. */
    if (!platform_is_one_name(value))
        return CATALOG_NOT_FOUND; /* as for a language without a catalog */
    if (folders != nullptr)
        return search_folders(folders, lang, name);
    /* One folder, whatever its path holds: a ';' in it splits nothing. */
    size_t installed_length = text_length(installed);
    if (installed_length > 0 && search_folder(installed, installed_length, lang, name))
        return CATALOG_LOADED;
    return CATALOG_NOT_FOUND;
}

const char *catalog_get(int descriptor, int set, int number, const char *fallback)
{
    /* Kept for the callers that hold descriptor 0: when no catalog was found, it
     * still reads the table of an earlier load (catalog.descriptor_states). */
    if (descriptor != open_state)
        return fallback;
    char key[2 * 12 + 2]; /* "%d.%d" of any two ints, and its NUL */
    char *end = text_put_signed_decimal(key, set);
    *end++ = '.';
    end = text_put_signed_decimal(end, number);
    *end = '\0';
    msgtab_entry *entry = msgtab_fetch(key);
    if (entry == nullptr || entry->text == nullptr)
        return fallback;
    return entry->text;
}

void catalog_close(int descriptor)
{
    (void)descriptor;
    open_state = 0;
}

/* Splits a line into key and text in place and stores them; whether it held
 * a key. A comment, an empty line or one of nothing but ':' gives no key. */
static bool store_line(char *line)
{
    if (line[0] == '#')
        return false;
    char *key = line;
    while (*key == ':')
        ++key;
    if (*key == '\0')
        return false;
    char *text = key;
    while (*text != '\0' && *text != ':')
        ++text;
    if (*text == ':')
        *text++ = '\0';
    msgtab_insert(key, catalog_unescape(text));
    return true;
}

/* Loading one catalog holds at most this much memory: the table's records,
 * copies and index, and the line being read. A real catalog holds some dozen
 * texts in a few KiB; the largest that the tests load whole, a line of 64 MiB
 * and 100,000 lines (some 2 MiB), stay below half of it. A catalog that reaches it is a
 * log or a disk image, not a catalog (one that grows while it is read is held
 * to its size at open by the platform): the rest is ignored as after a read
 * error, the line it cuts dropped, and the texts loaded so far stand. On DOS
 * the heap runs out long before. */
static const size_t CATALOG_LOAD_BOUND = static_cast<size_t>(128) * 1024 * 1024;

/* What a heap block costs beyond its bytes, a header and rounding, counted
 * generously, so that the table's count never falls below what it holds. */
static const size_t HEAP_BLOCK_COST = 32;

int catalog_load(const char *path)
{
    platform_file *file = platform_file_open(path);
    if (file == nullptr)
        return 0;
    /* Each line counts its bytes read, newline included, which bound the
     * copies of its key and text; a stored one also a record and three
     * blocks, and what the table's index grew by, with its block. The line
     * buffer may take what is left. */
    size_t held = 0;
    size_t length = 0;
    for (char *line; held < CATALOG_LOAD_BOUND &&
                     (line = read_line(file, 0, &length, CATALOG_LOAD_BOUND - held)) != nullptr;) {
        size_t cost = length + 1;
        size_t index_before = msgtab_index_bytes();
        if (store_line(line))
            cost += sizeof(msgtab_entry) + 3 * HEAP_BLOCK_COST;
        size_t index_after = msgtab_index_bytes();
        if (index_after > index_before)
            cost += index_after - index_before + HEAP_BLOCK_COST;
        held = cost < CATALOG_LOAD_BOUND - held ? held + cost : CATALOG_LOAD_BOUND;
        platform_release(line);
    }
    platform_file_close(file);
    return 1;
}
