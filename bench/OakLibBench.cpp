// Core-service throughput: the numbers that bound loading and saving speed.
#include "core/CRC32.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_UpdateCRC32(benchmark::State& state)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(state.range(0)), 0x5A);
    uint32_t crc = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(crc = Lark::UpdateCRC32(crc, bytes.data(), bytes.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateCRC32)->Arg(4096)->Arg(1 << 20);
