/* Opening a 1,000-line catalog through LANG and NLSPATH, as the program does
 * at its start, into an empty message table each time. */
#include "catalog/catalog.h"
#include "catalog/msgtab.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace {

std::string catalog_dir;

/* Ten sets of 100 messages; texts of some 40 bytes with an escape or two, a
 * comment line every 50. */
bool write_catalog()
{
    char dir[] = "/tmp/zolb-bench-catalog-XXXXXX";
    if (mkdtemp(dir) == nullptr)
        return false;
    catalog_dir = dir;
    FILE *file = fopen((catalog_dir + "/zolb.xx").c_str(), "w");
    if (file == nullptr)
        return false;
    int lines = 0;
    for (int set = 0; set < 10; ++set) {
        for (int number = 0; number < 100; ++number, ++lines) {
            if (lines % 50 == 0)
                fprintf(file, "# messages %d\n", lines);
            else
                fprintf(file, "%d.%d:Message %d of set %d,\\tin the \\x41 catalog\\n\n", set,
                        number, number, set);
        }
    }
    return fclose(file) == 0;
}

void remove_catalog()
{
    unlink((catalog_dir + "/zolb.xx").c_str());
    rmdir(catalog_dir.c_str());
}

void catalog_open_1000_lines(benchmark::State &state)
{
    for (auto _ : state) {
        int descriptor = catalog_open("zolb", 0);
        if (descriptor != CATALOG_LOADED) {
            state.SkipWithError("the catalog did not load");
            break;
        }
        benchmark::DoNotOptimize(catalog_get(descriptor, 9, 99, "missing"));
        catalog_close(descriptor);
        state.PauseTiming();
        msgtab_reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}

} // namespace

BENCHMARK(catalog_open_1000_lines)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (!write_catalog()) {
        perror("zolb_bench_catalog: cannot write the catalog");
        return 1;
    }
    setenv("LANG", "xx", 1);
    unsetenv("LC_ALL"); /* either would name the language in place of LANG */
    unsetenv("LC_MESSAGES");
    setenv("NLSPATH", catalog_dir.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    remove_catalog();
    return 0;
}
