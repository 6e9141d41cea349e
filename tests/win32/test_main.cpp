/* The Windows test programs' entry: the path of zolb.exe comes after
 * GoogleTest's own options. */
#include "tests/win32/spawn.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc >= 2)
        set_zolb_path(argv[1]);
    return RUN_ALL_TESTS();
}
