/* Bytes per second of the copy loop's kernel for one block, 1 KiB to 1 MiB. */
#include "platform/platform.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void translate_kernel(benchmark::State &state)
{
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> block(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = (i % 77 == 76) ? '\n' : static_cast<uint8_t>(alphabet[(i * 37) % 64]);
    /* a -> b, then b -> a: every round has bytes to replace. */
    uint8_t match = 'a', replacement = 'b';
    for (auto _ : state) {
        platform_translate_block(block.data(), block.size(), match, replacement);
        benchmark::ClobberMemory();
        uint8_t swap = match;
        match = replacement;
        replacement = swap;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(block.size()));
}

} // namespace

BENCHMARK(translate_kernel)->RangeMultiplier(4)->Range(1 << 10, 1 << 20);
