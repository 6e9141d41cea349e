/*
 * One state object holds everything the fake system knows, and the two halves of the code meet
 * there: the test_ functions set it up and read it back, while the platform_ functions answer the
 * program from it and record what was asked. A case begins with a reset, then adds files,
 * variables and limits, then runs the code under test, often through test_run_main, and last looks
 * at the captured output and the counters. Open files point into the state's map, and heap blocks
 * are real malloc blocks whose addresses the state remembers.
 */
#include "platform/test/test_platform.h"

#include "catalog/catalog.h"
#include "catalog/msgtab.h"
#include "platform/dos_family/one_name.h"
#include "platform/platform.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace {

struct memory_file {
    std::string bytes;
    // Negative means that no read fails.
    long fail_after = -1;
    bool directory = false;
    std::string grow_piece; /* appended at each byte read, up to grow_limit */
    size_t grow_limit = 0;
    std::string fill;       /* a generated file: bytes, fill_size bytes of fill, tail */
    uint64_t fill_size = 0;
    std::string tail;

    uint64_t size() const { return bytes.size() + fill_size + tail.size(); }
    // The three parts lie end to end, and i must be below size(). With 2 bytes, a fill of "abc"
    // and fill_size 5, i = 6 becomes 4 after the first subtraction, and 4 % 3 gives 'b'; i = 7
    // becomes 5 and is the first byte of tail.
    uint8_t at(uint64_t i) const
    {
        if (i < bytes.size())
            return static_cast<uint8_t>(bytes[i]);
        i -= bytes.size();
        if (i < fill_size)
            return static_cast<uint8_t>(fill[i % fill.size()]);
        return static_cast<uint8_t>(tail[i - fill_size]);
    }
};

struct state {
    std::map<std::string, std::string> env;
    std::map<std::string, memory_file> files;
    std::vector<std::string> opened;
    bool (*one_name_rule)(const char *) = dos_is_one_name;
    bool has_installed_folder = false;
    std::string installed_folder;
    size_t installed_folder_calls = 0;
    size_t open_files = 0;
    bool reasons_language_named = false;
    std::string reasons_language;

    std::string stdin_bytes;
    size_t stdin_position = 0;
    size_t stdin_chunk = 0;
    bool stdin_fail_at_end = false;
    size_t stdin_reads = 0;

    std::string stdout_bytes;
    std::string stderr_bytes;
    size_t stdout_limit = SIZE_MAX;
    int stdout_result = PLATFORM_IO_FAILED;

    bool input_is_output = false;
    size_t input_is_output_calls = 0;

    std::vector<uint8_t> copy_buffer = std::vector<uint8_t>(4096);
    std::vector<test_copy_translation> copy_translations;

    bool has_run_secret = true;
    uint8_t run_secret[16] = {0x5a, 0x4f, 0x4c, 0x42, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    size_t run_secret_calls = 0;

    long fail_heap_at = 0;
    long heap_calls = 0;
    // Blocks handed out and not yet released. Failed calls add nothing here.
    std::set<void *> live;
};

state &current()
{
    static state s;
    return s;
}

/* Counts a heap call; true when this one is to fail. */
bool heap_call_fails()
{
    state &s = current();
    ++s.heap_calls;
    // The countdown stops at 0, so one call fails and the later ones succeed again: with 2, the
    // next call leaves 1 and passes, the one after reaches 0 and fails.
    if (s.fail_heap_at > 0 && --s.fail_heap_at == 0)
        return true;
    return false;
}

} // namespace

// An open handle. It borrows the map's entry, so it must not be used after a reset, which empties
// the map.
struct platform_file {
    memory_file *file;
    uint64_t position;
    uint64_t size_at_open;
};

void test_platform_reset()
{
    // These two run before the loop below: what they give back through platform_release must still
    // be allocated and listed in live. The loop then frees only what is left.
    msgtab_reset();
    catalog_reset();
    state &s = current();
    for (void *block : s.live)
        std::free(block);
    // The blocks are freed first, since this assignment drops the only list of them. It also puts
    // every counter and setting back to its initial value.
    s = state();
}

void test_set_env(const char *name, const char *value)
{
    // Null and "" differ: a variable set to "" is still found, and reads as an empty text.
    if (value == nullptr)
        current().env.erase(name);
    else
        current().env[name] = value;
}

void test_add_file(const std::string &path, const std::string &bytes, long fail_after)
{
    // A fresh entry replaces the whole old one, growth settings included, so
    // test_grow_file_while_read has to come after the file is added.
    memory_file f;
    f.bytes = bytes;
    f.fail_after = fail_after;
    current().files[path] = f;
}

void test_add_generated_file(const std::string &path, const std::string &head,
                             const std::string &fill, uint64_t fill_size, const std::string &tail)
{
    memory_file f;
    f.bytes = head;
    f.fill = fill;
    // An empty fill forces the size to 0, which keeps at() from taking a remainder by zero.
    f.fill_size = fill.empty() ? 0 : fill_size;
    f.tail = tail;
    current().files[path] = f;
}

void test_grow_file_while_read(const std::string &path, const std::string &piece, size_t limit)
{
    memory_file &f = current().files[path];
    f.grow_piece = piece;
    f.grow_limit = limit;
}

void test_add_directory(const std::string &path)
{
    memory_file f;
    f.directory = true;
    current().files[path] = f;
}

void test_set_one_name_rule(bool (*rule)(const char *text)) { current().one_name_rule = rule; }

void test_set_installed_catalog_folder(const char *folder)
{
    current().has_installed_folder = folder != nullptr;
    current().installed_folder = folder != nullptr ? folder : "";
}

size_t test_installed_catalog_folder_calls() { return current().installed_folder_calls; }

const std::vector<std::string> &test_opened_paths() { return current().opened; }
size_t test_open_files() { return current().open_files; }

void test_set_stdin(const std::string &bytes, size_t chunk, bool fail_at_end)
{
    // The count of reads goes on; only a reset clears it.
    state &s = current();
    s.stdin_bytes = bytes;
    s.stdin_position = 0;
    s.stdin_chunk = chunk;
    s.stdin_fail_at_end = fail_at_end;
}

void test_fail_stdout_after(size_t limit, int result)
{
    // The limit counts all output since the reset, not just what follows this call.
    current().stdout_limit = limit;
    current().stdout_result = result;
}

const std::string &test_stdout() { return current().stdout_bytes; }
const std::string &test_stderr() { return current().stderr_bytes; }
size_t test_stdin_reads() { return current().stdin_reads; }

void test_set_copy_buffer(size_t capacity) { current().copy_buffer.assign(capacity, 0); }

void test_fail_heap_call(long n) { current().fail_heap_at = n; }
long test_heap_calls() { return current().heap_calls; }
size_t test_live_blocks() { return current().live.size(); }

int test_run_main(const std::vector<std::string> &args)
{
    std::vector<std::string> storage;
    storage.push_back("zolb");
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char *> argv;
    // Pointers are taken only once storage is complete, because a later push_back could move the
    // strings. The closing null is not counted: two arguments give an argc of 3 and four entries.
    for (std::string &a : storage)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    return zolb_main(static_cast<int>(storage.size()), argv.data());
}

/* The seam. */

ptrdiff_t platform_stdin_read(uint8_t *buffer, size_t capacity, const char **reason)
{
    state &s = current();
    // Counted before the outcome is known, so reads that meet the end or the error count too.
    ++s.stdin_reads;
    size_t left = s.stdin_bytes.size() - s.stdin_position;
    if (left == 0) {
        if (s.stdin_fail_at_end) {
            *reason = "test: broken input";
            return PLATFORM_IO_FAILED;
        }
        return 0;
    }
    // The smallest of the three bounds wins: 10 bytes left, a capacity of 8 and a chunk of 3 give
    // reads of 3, 3, 3 and 1, then the end.
    size_t n = left < capacity ? left : capacity;
    if (s.stdin_chunk != 0 && n > s.stdin_chunk)
        n = s.stdin_chunk;
    std::memcpy(buffer, s.stdin_bytes.data() + s.stdin_position, n);
    s.stdin_position += n;
    return static_cast<ptrdiff_t>(n);
}

int platform_stdout_write(const uint8_t *bytes, size_t size, const char **reason)
{
    state &s = current();
    size_t room = s.stdout_limit - s.stdout_bytes.size();
    // A write that fills the limit exactly succeeds. With a limit of 10 and 8 bytes written, a
    // write of 5 keeps 2 and then fails, as a disk that fills up midway would.
    if (size > room) {
        s.stdout_bytes.append(reinterpret_cast<const char *>(bytes), room);
        *reason = "test: full";
        return s.stdout_result;
    }
    s.stdout_bytes.append(reinterpret_cast<const char *>(bytes), size);
    return PLATFORM_IO_OK;
}

int platform_stdout_flush(const char **reason)
{
    (void)reason;
    return PLATFORM_IO_OK;
}

void platform_stderr_write(const char *bytes, size_t size)
{
    current().stderr_bytes.append(bytes, size);
}

void test_set_input_is_output(bool same)
{
    current().input_is_output = same;
}

size_t test_input_is_output_calls()
{
    return current().input_is_output_calls;
}

bool platform_input_is_output(void)
{
    ++current().input_is_output_calls;
    return current().input_is_output;
}

void platform_copy_translation(bool translating, uint8_t match, uint8_t replacement)
{
    current().copy_translations.push_back(
        {translating, match, replacement, current().stdin_reads});
}

const std::vector<test_copy_translation> &test_copy_translations()
{
    return current().copy_translations;
}

uint8_t *platform_copy_buffer(size_t *capacity)
{
    *capacity = current().copy_buffer.size();
    return current().copy_buffer.data();
}

bool platform_is_one_name(const char *text)
{
    return current().one_name_rule(text);
}

struct platform_file *platform_file_open(const char *path)
{
    state &s = current();
    // Noted before the lookup, so paths that fail to open are listed as well.
    s.opened.push_back(path);
    auto found = s.files.find(path);
    if (found == s.files.end() || found->second.directory)
        return nullptr;
    ++s.open_files;
    // Allocated with new, not platform_alloc, so opening a file neither uses up the heap countdown
    // nor shows among the live blocks.
    return new platform_file{&found->second, 0, found->second.size()};
}

int platform_file_getc(struct platform_file *file)
{
    memory_file &f = *file->file;
    // Tested before the end: a fail_after equal to the file's size gives an error where the end
    // would have been. The position does not move, so the error repeats.
    if (f.fail_after >= 0 && file->position >= static_cast<uint64_t>(f.fail_after))
        return PLATFORM_FILE_ERROR;
    // Reading stops at the size seen at opening, even when the file has grown since. With 5 bytes
    // at opening, a piece of 2 and a limit of 9, the file grows to 7, then 9, and the reader still
    // gets 5 bytes.
    if (file->position == f.size() || file->position == file->size_at_open)
        return PLATFORM_FILE_END;
    // Only plain files grow: longer bytes would shift where fill and tail begin.
    if (f.fill_size == 0 && f.tail.empty() && f.bytes.size() + f.grow_piece.size() <= f.grow_limit)
        f.bytes += f.grow_piece;
    return f.at(file->position++);
}

void platform_file_close(struct platform_file *file)
{
    --current().open_files;
    delete file;
}

// The text belongs to the map and lasts until that variable is changed or removed, or the state is
// reset.
static const char *variable(const char *name)
{
    auto found = current().env.find(name);
    return found == current().env.end() ? nullptr : found->second.c_str();
}

const char *platform_messages_language(void) { return variable("LANG"); }

const char *platform_catalog_folders(void) { return variable("NLSPATH"); }

void platform_reasons_in_language(const char *language)
{
    state &s = current();
    s.reasons_language_named = true;
    s.reasons_language = language != nullptr ? language : "(none)";
}

const char *test_reasons_language()
{
    const state &s = current();
    return s.reasons_language_named ? s.reasons_language.c_str() : nullptr;
}

const char *platform_installed_catalog_folder(void)
{
    state &s = current();
    ++s.installed_folder_calls;
    return s.has_installed_folder ? s.installed_folder.c_str() : nullptr;
}

void test_set_run_secret(const uint8_t *secret)
{
    // Null only clears the flag; the stored bytes stay, and platform_run_secret then leaves its
    // caller's buffer untouched.
    state &s = current();
    s.has_run_secret = secret != nullptr;
    if (secret != nullptr)
        std::memcpy(s.run_secret, secret, sizeof s.run_secret);
}

size_t test_run_secret_calls() { return current().run_secret_calls; }

bool platform_run_secret(uint8_t secret[16])
{
    state &s = current();
    ++s.run_secret_calls;
    if (s.has_run_secret)
        std::memcpy(secret, s.run_secret, sizeof s.run_secret);
    return s.has_run_secret;
}

void *platform_alloc(size_t size)
{
    if (heap_call_fails())
        return nullptr;
    void *block = std::malloc(size);
    if (block != nullptr)
        current().live.insert(block);
    return block;
}

void *platform_resize(void *block, size_t size)
{
    // On failure the old block stays allocated and listed, so the caller still owns it and must
    // release it, as with realloc.
    if (heap_call_fails())
        return nullptr;
    void *grown = std::realloc(block, size);
    if (grown != nullptr) {
        // Right whether or not the block moved: the old address goes, the new one enters. A null
        // block was never listed, so erasing it does nothing.
        current().live.erase(block);
        current().live.insert(grown);
    }
    return grown;
}

void platform_release(void *block)
{
    if (block == nullptr)
        return;
    current().live.erase(block);
    std::free(block);
}
