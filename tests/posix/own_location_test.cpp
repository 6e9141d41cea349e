/* The POSIX program's way from its own path to its catalog folder, on real
 * files: an installation laid out in a temporary folder, reached directly,
 * through a link to the program, through a link to its folder, and with a
 * relative path, from /proc/self/exe's resolved form (a removed program's
 * " (deleted)" included), and the cases that must give none. */
#include "platform/posix/own_location.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

class own_location : public ::testing::Test {
protected:
    std::string root;   /* realpath of the temporary folder */

    void SetUp() override
    {
        char pattern[] = "/tmp/zolb-own-location-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        char *resolved = realpath(pattern, nullptr);
        root = resolved;
        free(resolved);
        for (const char *folder : {"/prefix", "/prefix/bin", "/prefix/share", "/prefix/share/zolb",
                                   "/prefix/share/zolb/nls", "/elsewhere", "/semi;q", "/semi;q/bin",
                                   "/file", "/file/bin"})
            ASSERT_EQ(mkdir((root + folder).c_str(), 0755), 0) << folder;
        int fd = open((root + "/prefix/bin/zolb").c_str(), O_WRONLY | O_CREAT, 0755);
        ASSERT_GE(fd, 0);
        close(fd);
        fd = open((root + "/file/share").c_str(), O_WRONLY | O_CREAT, 0644); /* not a folder */
        ASSERT_GE(fd, 0);
        close(fd);
        ASSERT_EQ(symlink((root + "/prefix/bin/zolb").c_str(), (root + "/elsewhere/zolb").c_str()), 0);
        ASSERT_EQ(symlink("../prefix/bin", (root + "/elsewhere/bin").c_str()), 0);
    }

    void TearDown() override
    {
        std::string command = "rm -rf '" + root + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }

    std::string beside(const std::string &program, const char *relative,
                       char *(*find)(const char *, const char *) = folder_beside_program)
    {
        char *folder = find(program.c_str(), relative);
        std::string got = folder != nullptr ? folder : "(none)";
        free(folder);
        return got;
    }
};

TEST_F(own_location, the_folder_is_found_from_the_program_and_resolved)
{
    const std::string nls = root + "/prefix/share/zolb/nls";
    struct { std::string program; const char *relative; std::string wanted; } cases[] = {
        {root + "/prefix/bin/zolb", "../share/zolb/nls", nls},
        {root + "/elsewhere/zolb", "../share/zolb/nls", nls},        /* a link to the program */
        {root + "/elsewhere/bin/zolb", "../share/zolb/nls", nls},    /* a link to its folder */
        {root + "/prefix/bin/../bin/./zolb", "../share/zolb/nls", nls},
        {root + "/prefix/bin/zolb", "../share/zolb/nls/", nls},
        {root + "/prefix/bin/zolb", ".", root + "/prefix/bin"},
        {root + "/prefix/bin/zolb", "../share/none", "(none)"},      /* no such folder */
        {root + "/prefix/bin/missing", "../share/zolb/nls", "(none)"}, /* no such program */
        {root + "/elsewhere/zolb", "../prefix/share/zolb/nls", "(none)"}, /* not from the link's folder */
    };
    for (const auto &c : cases)
        EXPECT_EQ(beside(c.program, c.relative), c.wanted) << c.program << " + " << c.relative;
}

TEST_F(own_location, a_relative_program_path_is_taken_from_the_working_folder)
{
    char *before = getcwd(nullptr, 0);
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(chdir((root + "/prefix").c_str()), 0);
    std::string got = beside("bin/zolb", "../share/zolb/nls");
    ASSERT_EQ(chdir(before), 0);
    free(before);
    EXPECT_EQ(got, root + "/prefix/share/zolb/nls");
}

TEST_F(own_location, the_folder_beside_a_resolved_program_is_cut_and_checked_once)
{
    struct { std::string program; const char *relative; std::string wanted; } cases[] = {
        {root + "/prefix/bin/zolb", "../share/zolb/nls", root + "/prefix/bin/../share/zolb/nls"},
        {root + "/prefix/bin/zolb (deleted)", "../share/zolb/nls", root + "/prefix/bin/../share/zolb/nls"},
        {root + "/prefix/bin/missing", "../share/zolb/nls", root + "/prefix/bin/../share/zolb/nls"},
        {root + "/semi;q/bin/zolb", ".", root + "/semi;q/bin/."},
        {root + "/prefix/bin/zolb", "../share/none", "(none)"},     /* no such folder */
        {root + "/file/bin/zolb", "../share", "(none)"},            /* a file, no folder */
        {root + "/none/bin/zolb", "../share/zolb/nls", "(none)"},
        {"zolb", ".", "(none)"},                                    /* no folder at all */
    };
    for (const auto &c : cases)
        EXPECT_EQ(beside(c.program, c.relative, folder_beside_resolved_program), c.wanted)
            << c.program << " + " << c.relative;
}

}
