// Core-service throughput: the numbers that bound loading and saving speed.
#include "core/CRC32.h"
#include "parse/OakParser.h"
#include "parse/ParserElement.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Reads every element, with macros acted on.
class ExpandEverything : public Lark::OakParser
{
public:
    void HandleDocument() override
    {
        while (NextElement(true))
        {
        }
    }
};

}

static void BM_UpdateCRC32(benchmark::State& state)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(state.range(0)), 0x5A);
    uint32_t crc = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(crc = Lark::UpdateCRC32(crc, bytes.data(), bytes.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateCRC32)->Arg(4096)->Arg(1 << 20);

// A macro body expanded up to the parse's cap on expanded characters: the
// cost of reading the expansions, per character they insert.
static void BM_MacroExpansion(benchmark::State& state)
{
    const std::string path = (std::filesystem::temp_directory_path() / "OakLibBench_macros.xml").string();
    const int bodyLength = 100000;
    const int expansions = int(Lark::OakParser::kMaxExpandedCharsPerParse / bodyLength);
    {
        std::ofstream file(path, std::ios::binary);
        file << "<DefSub id=\"A\">" << std::string(size_t(bodyLength), 'y') << "</DefSub>";
        for (int i = 0; i < expansions; ++i)
            file << "<DoSub id=\"A\"/>";
    }
    ExpandEverything reader;
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.Parse(path, false));
    state.SetItemsProcessed(state.iterations() * int64_t(expansions) * bodyLength);
    std::filesystem::remove(path);
}
BENCHMARK(BM_MacroExpansion)->Unit(benchmark::kMillisecond);
