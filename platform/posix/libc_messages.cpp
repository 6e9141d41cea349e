/* GNU message files read by the program itself (libc_messages.h says what
 * for). A file is read whole, up to a bound, and its tables are checked
 * against its size before any entry is read: a crafted or cut file gives no
 * text, never a read outside it. Entries are compared one by one, so the
 * time is bounded by the file's bound too. */
#include "platform/posix/libc_messages.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Each message file a text was taken from is kept, not freed: the text lies
 * in it, and a run reports at most two failures (a read error, then the
 * flush's) before it ends. The blocks are chained from here, each holding the
 * one kept before it ahead of its bytes, so that all stay reachable. */
static uint8_t *kept_files;
static const size_t CHAIN_BYTES = sizeof(uint8_t *);

/* A libc.mo larger than this is no message file of the C library (glibc's
 * are some 150 KiB): it is not read. */
static const size_t MESSAGE_FILE_BOUND = 4u * 1024 * 1024;

/* The file at `path`, whole, in a new block with a NUL after it, and its size;
 * none where it cannot be read or passes the bound. The block has room for
 * the chain ahead of the bytes: it starts CHAIN_BYTES before them. */
static uint8_t *read_whole_file(const char *path, size_t *size)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat info;
    uint8_t *bytes = nullptr;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
        static_cast<uint64_t>(info.st_size) <= MESSAGE_FILE_BOUND)
        bytes = static_cast<uint8_t *>(malloc(CHAIN_BYTES + static_cast<size_t>(info.st_size) + 1));
    if (bytes != nullptr)
        bytes += CHAIN_BYTES;
    size_t got = 0;
    while (bytes != nullptr && got < static_cast<size_t>(info.st_size)) {
        ssize_t part = read(fd, bytes + got, static_cast<size_t>(info.st_size) - got);
        if (part < 0 && errno == EINTR)
            continue;
        if (part <= 0) {
            free(bytes - CHAIN_BYTES);
            bytes = nullptr;
        } else {
            got += static_cast<size_t>(part);
        }
    }
    close(fd);
    if (bytes != nullptr) {
        bytes[got] = '\0';
        *size = got;
    }
    return bytes;
}

/* A message file (GNU .mo): a header of 32-bit words in either byte order,
 * and two tables of (length, offset) pairs, the original texts and their
 * translations. */
struct message_file {
    const uint8_t *bytes;
    size_t size;
    bool swapped;
    uint32_t count, originals, translations;
};

static uint32_t word_at(const message_file &file, size_t offset)
{
    const uint8_t *b = file.bytes + offset;
    if (file.swapped)
        return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
               static_cast<uint32_t>(b[2]) << 8 | b[3];
    return static_cast<uint32_t>(b[3]) << 24 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[1]) << 8 | b[0];
}

/* Whether the header's words lie in the file and the two tables do. */
static bool open_message_file(message_file &file, const uint8_t *bytes, size_t size)
{
    file.bytes = bytes;
    file.size = size;
    if (size < 20)
        return false;
    file.swapped = false;
    uint32_t magic = word_at(file, 0);
    if (magic != 0x950412deu) {
        file.swapped = true;
        if (word_at(file, 0) != 0x950412deu)
            return false;
    }
    if ((word_at(file, 4) >> 16) > 1) /* a major revision glibc does not read */
        return false;
    file.count = word_at(file, 8);
    file.originals = word_at(file, 12);
    file.translations = word_at(file, 16);
    uint64_t table = static_cast<uint64_t>(file.count) * 8;
    return file.originals <= size && table <= size - file.originals &&
           file.translations <= size && table <= size - file.translations;
}

/* Entry `index` of the table at `table`: its text, NUL-terminated inside the
 * file, and its length; none where it lies outside. */
static const char *entry_text(const message_file &file, uint32_t table, uint32_t index, uint32_t *length)
{
    size_t at = table + static_cast<size_t>(index) * 8;
    *length = word_at(file, at);
    uint32_t offset = word_at(file, at + 4);
    if (offset >= file.size || *length >= file.size - offset || file.bytes[offset + *length] != '\0')
        return nullptr;
    return reinterpret_cast<const char *>(file.bytes + offset);
}

/* Whether the first `length` characters of `text` are `upper`'s, in either
 * case: charset names are ASCII (strncasecmp would bring some 25 KiB of
 * variants for locales into the static program). */
static bool same_letters(const char *text, const char *upper, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        char c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
        if (c != upper[i])
            return false;
    }
    return true;
}

/* Whether the header entry (the translation of "") names UTF-8 or ASCII as
 * the file's charset: its bytes are then written as they are. */
static bool written_in_utf8(const message_file &file)
{
    uint32_t length;
    if (file.count == 0 || entry_text(file, file.originals, 0, &length) == nullptr || length != 0)
        return false;
    const char *header = entry_text(file, file.translations, 0, &length);
    const char *charset = header != nullptr ? strstr(header, "charset=") : nullptr;
    if (charset == nullptr)
        return false;
    charset += strlen("charset=");
    size_t name_length = strcspn(charset, " \t\n;");
    const char *accepted[] = {"UTF-8", "UTF8", "ASCII", "US-ASCII", "ANSI_X3.4-1968"};
    for (const char *name : accepted) {
        if (strlen(name) == name_length && same_letters(charset, name, name_length))
            return true;
    }
    return false;
}

/* The translation of `english` in the file, or none. Each text is compared
 * once: the time is bounded by the file's bound. */
static const char *translation(const message_file &file, const char *english)
{
    size_t english_length = strlen(english);
    for (uint32_t i = 1; i < file.count; ++i) {
        uint32_t length;
        const char *original = entry_text(file, file.originals, i, &length);
        if (original == nullptr || length != english_length || memcmp(original, english, length) != 0)
            continue;
        const char *text = entry_text(file, file.translations, i, &length);
        return text != nullptr && length > 0 ? text : nullptr;
    }
    return nullptr;
}

/* The folder names gettext tries for a locale name, most specific first:
 * language[_territory][.codeset][@modifier] with each part left out in turn,
 * the codeset also as glibc normalises it (UTF-8: utf8). Calls `try_name`
 * with each until it answers true. */
template <typename Try>
static bool each_folder_name(const char *name, Try try_name)
{
    size_t language = strcspn(name, "_.@");
    if (language == 0)
        return false;
    const char *territory = name[language] == '_' ? name + language : nullptr;
    size_t territory_length = territory != nullptr ? strcspn(territory, ".@") : 0;
    const char *codeset = strchr(name, '.');
    const char *modifier = strchr(name, '@');
    if (codeset != nullptr && modifier != nullptr && codeset > modifier)
        codeset = nullptr;
    size_t codeset_length = codeset != nullptr ? strcspn(codeset, "@") : 0;
    /* glibc's normal form: letters lowered, digits kept, the rest dropped,
     * and "iso" before a codeset of digits alone. */
    char normal[64] = ".";
    size_t normal_length = 1;
    bool only_digits = true;
    for (size_t i = 1; i < codeset_length && normal_length < sizeof normal - 4; ++i) {
        char c = codeset[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            only_digits = only_digits && c >= '0' && c <= '9';
            normal[normal_length++] = c;
        }
    }
    if (only_digits && normal_length > 1) {
        memmove(normal + 4, normal + 1, normal_length - 1);
        memcpy(normal + 1, "iso", 3);
        normal_length += 3;
    }
    bool distinct_normal = codeset != nullptr && (normal_length != codeset_length ||
                                                  memcmp(normal, codeset, codeset_length) != 0);
    size_t modifier_length = modifier != nullptr ? strlen(modifier) : 0;
    /* As glibc's masks: modifier 8, territory 4, codeset 2, normal codeset 1. */
    unsigned present = (modifier != nullptr ? 8u : 0u) | (territory != nullptr ? 4u : 0u) |
                       (codeset != nullptr ? 2u : 0u) | (distinct_normal ? 1u : 0u);
    char folder[256];
    for (unsigned parts = 16; parts-- > 0;) {
        if ((parts & ~present) != 0 || (parts & 3u) == 3u)
            continue;
        size_t length = language + ((parts & 4u) ? territory_length : 0) +
                        ((parts & 2u) ? codeset_length : 0) + ((parts & 1u) ? normal_length : 0) +
                        ((parts & 8u) ? modifier_length : 0);
        if (length >= sizeof folder)
            continue;
        char *at = folder;
        auto put = [&at](bool wanted, const char *part, size_t part_length) {
            if (wanted) {
                memcpy(at, part, part_length);
                at += part_length;
            }
        };
        put(true, name, language);
        put(parts & 4u, territory, territory_length);
        put(parts & 2u, codeset, codeset_length);
        put(parts & 1u, normal, normal_length);
        put(parts & 8u, modifier, modifier_length);
        *at = '\0';
        if (try_name(folder))
            return true;
    }
    return false;
}

const char *libc_messages_translation(const char *root, const char *name, const char *english)
{
    size_t root_length = strlen(root);
    const char tail[] = "/LC_MESSAGES/libc.mo";
    const char *found = nullptr;
    each_folder_name(name, [&](const char *folder) {
        size_t folder_length = strlen(folder);
        char *path = static_cast<char *>(malloc(root_length + 1 + folder_length + sizeof tail));
        if (path == nullptr)
            return false;
        memcpy(path, root, root_length);
        path[root_length] = '/';
        memcpy(path + root_length + 1, folder, folder_length);
        memcpy(path + root_length + 1 + folder_length, tail, sizeof tail);
        size_t size = 0;
        uint8_t *bytes = read_whole_file(path, &size);
        free(path);
        message_file file;
        if (bytes != nullptr && open_message_file(file, bytes, size) && written_in_utf8(file))
            found = translation(file, english);
        if (found == nullptr) {
            if (bytes != nullptr)
                free(bytes - CHAIN_BYTES);
            return false;
        }
        memcpy(bytes - CHAIN_BYTES, &kept_files, CHAIN_BYTES);
        kept_files = bytes - CHAIN_BYTES;
        return true;
    });
    return found;
}
