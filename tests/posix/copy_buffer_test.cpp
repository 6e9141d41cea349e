/* The POSIX copy buffer holds every byte of the capacity it hands out, for
 * each kind of standard output. A buffer smaller than its capacity lets a
 * read of a regular file run past its end; the kernel may stop such a read
 * at an unmapped page, and the output then shows nothing, so the test writes
 * the whole capacity itself (AddressSanitizer reports the overflow; a plain
 * build meets other data or an unmapped page there). */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

/* Standard output on `fd` while the object lives. */
class StdoutOn {
public:
    explicit StdoutOn(int fd) : saved_(dup(1))
    {
        fflush(stdout);
        dup2(fd, 1);
    }
    ~StdoutOn()
    {
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_;
};

void expect_whole_capacity(size_t least)
{
    size_t capacity = 0;
    uint8_t *buffer = platform_copy_buffer(&capacity);
    ASSERT_NE(buffer, nullptr);
    EXPECT_GE(capacity, least);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % 4096, 0u) << "page-aligned for the kernel's copies";
    for (size_t i = 0; i < capacity; ++i)
        buffer[i] = static_cast<uint8_t>(i * 7 + 1);
    size_t wrong = 0;
    for (size_t i = 0; i < capacity; ++i)
        wrong += buffer[i] != static_cast<uint8_t>(i * 7 + 1);
    EXPECT_EQ(wrong, 0u);
}

} // namespace

TEST(copy_buffer, into_a_regular_file)
{
    char path[] = "/tmp/zolb-copy-buffer-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    unlink(path);
    {
        StdoutOn out(fd);
        expect_whole_capacity(64 * 1024);
    }
    close(fd);
}

TEST(copy_buffer, into_a_pipe)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    {
        StdoutOn out(ends[1]);
        expect_whole_capacity(4096);
    }
    close(ends[0]);
    close(ends[1]);
}

TEST(copy_buffer, into_dev_null)
{
    int fd = open("/dev/null", O_WRONLY);
    ASSERT_GE(fd, 0);
    {
        StdoutOn out(fd);
        expect_whole_capacity(64 * 1024);
    }
    close(fd);
}
