// The loading path beside the libraries that do the same work, on the same
// input in the same run: CRC-32 against zlib's crc32, the XML reader against
// expat, pack entries against the same files read loose, the JPEG reader
// against libjpeg-turbo's own BGRA output. After the runs it prints one
// ratio per case: our median time over the peer's.
#include "core/CRC32.h"
#include "files/PakBuilder.h"
#include "files/PakFile.h"
#include "files/PakInterface.h"
#include "files/PFILE.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/ImageLoadParams.h"
#include "imagecodecs/JPEGCodec.h"
#include "parse/ParserElement.h"
#include "parse/XMLParser.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

const int kPackEntries = 2000;

std::string BenchFolder()
{
    static const std::string folder = [] {
        fs::path p = fs::temp_directory_path() / ("LoadingBench-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p.string();
    }();
    return folder;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        std::abort();
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return bytes;
    std::fseek(f, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
        bytes.clear();
    std::fclose(f);
    return bytes;
}

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes)
        b = uint8_t(random());
    return bytes;
}

void CRC32Ours(benchmark::State& state)
{
    std::vector<uint8_t> bytes = RandomBytes(size_t(state.range(0)), 1);
    uint32_t crc = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(crc = Lark::UpdateCRC32(crc, bytes.data(), bytes.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void CRC32Zlib(benchmark::State& state)
{
    std::vector<uint8_t> bytes = RandomBytes(size_t(state.range(0)), 1);
    uLong crc = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(crc = ::crc32(crc, bytes.data(), uInt(bytes.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// A data file in the game's dialect: nested elements with quoted
// attributes, texts and comments, about 600 KB.
const std::string& XmlPath()
{
    static const std::string path = [] {
        std::mt19937 random(7);
        std::string text = "<?xml version=\"1.0\"?>\n<Resources id=\"main\">\n";
        for (int group = 0; group < 200; ++group)
        {
            text += "  <Group name=\"group" + std::to_string(group) + "\" kind=\"images\">\n";
            text += "    <!-- the pictures of group " + std::to_string(group) + " -->\n";
            for (int i = 0; i < 20; ++i)
            {
                text += "    <Image id=\"IMAGE_" + std::to_string(group) + "_" + std::to_string(i) +
                        "\" path=\"images/level" + std::to_string(random() % 100) + "/tile" +
                        std::to_string(i) + ".png\" rows=\"" + std::to_string(random() % 8 + 1) +
                        "\" cols=\"4\" alphagrid=\"true\"/>\n";
            }
            text += "    <Text>Some words that say what the group holds, and why it is loaded "
                    "at this point of the game &amp; not later.</Text>\n";
            text += "  </Group>\n";
        }
        text += "</Resources>\n";
        std::string path = BenchFolder() + "/resources.xml";
        WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
        return path;
    }();
    return path;
}

void XMLOurs(benchmark::State& state)
{
    const std::string& path = XmlPath();
    int64_t count = 0;
    for (auto _ : state)
    {
        Lark::XMLParser parser;
        if (!parser.OpenFile(path, false))
            state.SkipWithError("cannot open the XML file");
        Lark::ParserElement element;
        while (parser.NextElement(element))
            ++count;
        benchmark::DoNotOptimize(count);
    }
}

struct ExpatCounts
{
    int64_t mElements = 0;
    int64_t mAttributes = 0;
    int64_t mTextBytes = 0;
};

void XMLCALL ExpatStart(void* data, const XML_Char*, const XML_Char** attributes)
{
    auto* counts = static_cast<ExpatCounts*>(data);
    ++counts->mElements;
    for (; *attributes != nullptr; attributes += 2)
        ++counts->mAttributes;
}

void XMLCALL ExpatEnd(void* data, const XML_Char*)
{
    ++static_cast<ExpatCounts*>(data)->mElements;
}

void XMLCALL ExpatText(void* data, const XML_Char*, int length)
{
    static_cast<ExpatCounts*>(data)->mTextBytes += length;
}

void XMLExpat(benchmark::State& state)
{
    const std::string& path = XmlPath();
    ExpatCounts counts;
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes = ReadWholeFile(path);
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &counts);
        XML_SetElementHandler(parser, ExpatStart, ExpatEnd);
        XML_SetCharacterDataHandler(parser, ExpatText);
        if (XML_Parse(parser, reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), 1) != XML_STATUS_OK)
            state.SkipWithError("expat refused the XML file");
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(counts);
    }
}

// kPackEntries files of 1 to 8 KB of text-like bytes, loose in a folder and
// in two packs, one stored plainly and one compressed.
struct PackSet
{
    std::vector<std::string> mNames;
    std::string mLooseFolder;
    std::string mPlainPack;
    std::string mCompressedPack;
};

const PackSet& Packs()
{
    static const PackSet set = [] {
        PackSet s;
        s.mLooseFolder = BenchFolder() + "/loose";
        std::mt19937 random(11);
        const char* words[] = {"ball ", "paddle ", "block ", "orb ", "level ", "score ", "\n", "42 "};
        Lark::PakBuilder plain, packed;
        plain.SetCompressionLevel(0);
        packed.SetCompressionLevel(6);
        for (int i = 0; i < kPackEntries; ++i)
        {
            std::string name = "data/set" + std::to_string(i % 20) + "/file" + std::to_string(i) + ".txt";
            size_t size = 1024 + random() % 7168;
            std::vector<uint8_t> bytes;
            while (bytes.size() < size)
            {
                const char* w = words[random() % 8];
                bytes.insert(bytes.end(), w, w + std::char_traits<char>::length(w));
            }
            bytes.resize(size);
            WriteFile(s.mLooseFolder + "/" + name, bytes);
            std::string error;
            if (!plain.AddFile(name, bytes, 1, error) || !packed.AddFile(name, bytes, 1, error))
                std::abort();
            s.mNames.push_back(name);
        }
        s.mPlainPack = BenchFolder() + "/plain.pak";
        s.mCompressedPack = BenchFolder() + "/packed.pak";
        std::string error;
        if (!plain.Write(s.mPlainPack, error) || !packed.Write(s.mCompressedPack, error))
            std::abort();
        return s;
    }();
    return set;
}

int64_t ReadEntry(const std::string& name, std::vector<uint8_t>& buffer)
{
    PFILE* file = PakFOpen(name, "rb");
    if (file == nullptr)
        return -1;
    long size = file->GetSize();
    buffer.resize(size_t(size));
    long got = size > 0 ? file->Read(buffer.data(), 1, size) : 0;
    PakFClose(file);
    return got;
}

void PackRead(benchmark::State& state, const std::string& pack)
{
    const PackSet& set = Packs();
    Lark::ClosePakFile();
    if (!Lark::OpenPakFile(pack, 0))
        state.SkipWithError("cannot open the pack");
    std::vector<uint8_t> buffer;
    for (auto _ : state)
    {
        int64_t total = 0;
        for (const std::string& name : set.mNames)
            total += ReadEntry(name, buffer);
        benchmark::DoNotOptimize(total);
    }
    Lark::ClosePakFile();
}

void PackPlainOurs(benchmark::State& state)
{
    PackRead(state, Packs().mPlainPack);
}

void PackCompressedOurs(benchmark::State& state)
{
    PackRead(state, Packs().mCompressedPack);
}

void PackLoose(benchmark::State& state)
{
    const PackSet& set = Packs();
    std::vector<std::string> paths;
    for (const std::string& name : set.mNames)
        paths.push_back(set.mLooseFolder + "/" + name);
    std::vector<uint8_t> buffer;
    for (auto _ : state)
    {
        int64_t total = 0;
        for (const std::string& path : paths)
        {
            FILE* f = std::fopen(path.c_str(), "rb");
            if (f == nullptr)
                continue;
            std::fseek(f, 0, SEEK_END);
            long size = std::ftell(f);
            std::fseek(f, 0, SEEK_SET);
            buffer.resize(size_t(size));
            total += long(std::fread(buffer.data(), 1, size_t(size), f));
            std::fclose(f);
        }
        benchmark::DoNotOptimize(total);
    }
}

// A 1024 x 768 colour picture with smooth areas and noise, as the game's
// backgrounds are.
const std::string& JpegPath()
{
    static const std::string path = [] {
        const int w = 1024, h = 768;
        ImageLib::Image image(w, h, false);
        std::mt19937 random(3);
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                uint32_t r = uint32_t(x * 255 / w), g = uint32_t(y * 255 / h), b = uint32_t(random() % 64 + 96);
                image.mBits[y * w + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
            }
        }
        std::string p = BenchFolder() + "/picture.jpg";
        if (!ImageLib::WriteJPEGImage(p, &image))
            std::abort();
        return p;
    }();
    return path;
}

void JPEGOurs(benchmark::State& state)
{
    const std::string& path = JpegPath();
    Lark::ImageLoadParams params(path, false);
    for (auto _ : state)
    {
        std::unique_ptr<ImageLib::Image> image(ImageLib::ReadJPEGImage(path, params));
        if (!image)
            state.SkipWithError("cannot read the JPEG");
        benchmark::DoNotOptimize(image->mBits);
    }
}

void JPEGTurbo(benchmark::State& state)
{
    const std::string& path = JpegPath();
    std::vector<uint32_t> pixels;
    for (auto _ : state)
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, f);
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        pixels.assign(size_t(info.output_width) * info.output_height + 1, 0);
        while (info.output_scanline < info.output_height)
        {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels.data() + size_t(info.output_scanline) * info.output_width);
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        std::fclose(f);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// Keeps every repetition's CPU time per iteration, by run name (CPU time,
// so that other work on a shared machine disturbs the ratios less).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                mTimes[run.benchmark_name()].push_back(run.GetAdjustedCPUTime());
        }
    }

    double Median(const std::string& name) const
    {
        auto found = mTimes.find(name);
        if (found == mTimes.end() || found->second.empty())
            return 0;
        std::vector<double> times = found->second;
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> mTimes;
};

struct Pair
{
    const char* mCase;
    const char* mOurs;
    const char* mPeer;
    const char* mTarget;
};

}

BENCHMARK(CRC32Ours)->Arg(64 << 10);
BENCHMARK(CRC32Zlib)->Arg(64 << 10);
BENCHMARK(XMLOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(XMLExpat)->Unit(benchmark::kMillisecond);
BENCHMARK(PackPlainOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(PackCompressedOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(PackLoose)->Unit(benchmark::kMillisecond);
BENCHMARK(JPEGOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(JPEGTurbo)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const Pair pairs[] = {
        {"CRC-32, 64 KB", "CRC32Ours/65536", "CRC32Zlib/65536", "1.5"},
        {"XML, 600 KB file", "XMLOurs", "XMLExpat", "1.5"},
        {"pack, 2000 stored entries", "PackPlainOurs", "PackLoose", "1.0"},
        {"pack, 2000 compressed entries", "PackCompressedOurs", "PackLoose", "1.5"},
        {"JPEG, 1024 x 768", "JPEGOurs", "JPEGTurbo", "1.1"},
    };
    std::printf("\n%-32s %12s %12s %8s %8s\n", "case", "ours", "peer", "ratio", "target");
    for (const Pair& pair : pairs)
    {
        double ours = reporter.Median(pair.mOurs), peer = reporter.Median(pair.mPeer);
        if (ours <= 0 || peer <= 0)
            continue;
        std::printf("%-32s %12.4g %12.4g %8.2f %8s\n", pair.mCase, ours, peer, ours / peer, pair.mTarget);
    }
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(BenchFolder(), ignored);
    return 0;
}
