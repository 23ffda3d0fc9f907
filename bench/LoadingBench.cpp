// The loading path beside the libraries that do the same work, on the same
// input in the same run, each peer through its plainest fast call: CRC-32
// against zlib's crc32, MD5 against OpenSSL's one-shot MD5, the XML reader
// against expat, pack entries against the same files read loose with POSIX
// open/fstat/read, the JPEG reader against libjpeg-turbo's tjDecompress2
// into a buffer made once. Before timing, every pair is run once and its
// results compared (values, digests, element counts, bytes, pixels); the
// program stops when they differ. After the runs it prints one ratio per
// case: our median time over the peer's.
#include "core/CRC32.h"
#include "streams/MD5.h"
#include "files/PakBuilder.h"
#include "files/PakFile.h"
#include "files/PakInterface.h"
#include "files/PFILE.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/ImageLoadParams.h"
#include "imagecodecs/JPEGCodec.h"
#include "parse/ParserElement.h"
#include "parse/XMLParser.h"

#include "MedianRatios.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <openssl/md5.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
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

// Every input is made on first use by a function-local static and written under one folder per
// process, so the timed case and its peer always read the same bytes and nothing is built twice.
// main runs PairsAgree before any timing; because it calls XmlPath, Packs and JpegPath, the files
// exist before any case is measured. The pack cases share the pack layer's single open pack, so
// each opens its own pack and closes it when done. Timings go through a median reporter, and the
// folder is removed on both exits. kPackEntries sets how many files go loose and into each pack.
const int kPackEntries = 2000;

std::string BenchFolder()
{
    // A static initialised by a lambda runs once even if called from several threads; the pid
    // keeps two runs on one machine from sharing or deleting each other's files.
    static const std::string folder = [] {
        fs::path p = fs::temp_directory_path() / ("LoadingBench-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p.string();
    }();
    return folder;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Entry names hold folders, such as "data/set3/file3.txt", so parent folders are made first.
    // Failing to open aborts, since no case could run on a missing input.
    fs::create_directories(fs::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        std::abort();
    // An empty vector still leaves an empty file behind.
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The result is empty both when the file cannot be opened or fully read and when the file is
// empty; callers cannot tell these apart.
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
    // The fixed seed makes the bytes the same on every call. The timed cases and PairsAgree pass
    // the same sizes and seeds (64 KB with seed 1 for CRC, 1 MB with seed 2 for MD5), so the check
    // runs on exactly the bytes that are timed.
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
    // Feeding each result back as the next seed chains the calls, so none can be hoisted out of
    // the loop or dropped. The value changes but the work per iteration stays the same.
    for (auto _ : state)
        benchmark::DoNotOptimize(crc = Lark::UpdateCRC32(crc, bytes.data(), bytes.size()));
    // Reporting bytes lets the output show throughput as well as time per call.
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

void MD5Ours(benchmark::State& state)
{
    std::vector<uint8_t> bytes = RandomBytes(size_t(state.range(0)), 2);
    uint8_t digest[Lark::kMd5DigestSize];
    for (auto _ : state)
    {
        Lark::Md5Buffer(bytes.data(), bytes.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void MD5OpenSSL(benchmark::State& state)
{
    std::vector<uint8_t> bytes = RandomBytes(size_t(state.range(0)), 2);
    uint8_t digest[MD5_DIGEST_LENGTH];
    for (auto _ : state)
    {
        MD5(bytes.data(), bytes.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// A data file in the game's dialect: nested elements with quoted
// attributes, texts and comments, about 600 KB.
const std::string& XmlPath()
{
    // The layout fixes expat's tag count: a root start and end (2), then for each of 200 groups a
    // Group start and end, 20 self-closing Images that expat reports as a start plus an end, and a
    // Text start and end (44). That makes 2 + 200 × 44 = 8802.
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

// The start and end tags of the file as our reader gives them; -1 when
// it cannot open the file.
int64_t OurXmlTags(const std::string& path)
{
    Lark::XMLParser parser;
    if (!parser.OpenFile(path, false))
        return -1;
    int64_t tags = 0;
    Lark::ParserElement element;
    // The bool sum counts only start and end kinds, so comments and texts add nothing. A
    // self-closing Image must come out as a start and an end for the total to match expat's.
    while (parser.NextElement(element))
        tags += element.mKind == Lark::ParserElement::kStart || element.mKind == Lark::ParserElement::kEnd;
    return tags;
}

void XMLOurs(benchmark::State& state)
{
    const std::string& path = XmlPath();
    // Opening the file happens inside the loop, so the timing covers the file access as well as
    // the parse, as it does for expat.
    for (auto _ : state)
    {
        const int64_t tags = OurXmlTags(path);
        if (tags < 0)
            state.SkipWithError("cannot open the XML file");
        benchmark::DoNotOptimize(tags);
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
    // Start and end handlers both bump mElements, so it counts tags, not elements, to match
    // OurXmlTags.
    auto* counts = static_cast<ExpatCounts*>(data);
    ++counts->mElements;
    // expat passes attributes as a null-terminated array of name and value pairs, hence the step
    // of two.
    for (; *attributes != nullptr; attributes += 2)
        ++counts->mAttributes;
}

void XMLCALL ExpatEnd(void* data, const XML_Char*)
{
    ++static_cast<ExpatCounts*>(data)->mElements;
}

void XMLCALL ExpatText(void* data, const XML_Char*, int length)
{
    // expat can deliver one run of text in several pieces; adding the lengths gives the same total
    // however it is split.
    static_cast<ExpatCounts*>(data)->mTextBytes += length;
}

// expat's counts of the file; false when it refuses it.
bool ExpatParse(const std::string& path, ExpatCounts& counts)
{
    // The whole file is read first and handed over in one XML_Parse call marked final, so the
    // parse happens in one pass with no streaming.
    std::vector<uint8_t> bytes = ReadWholeFile(path);
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &counts);
    XML_SetElementHandler(parser, ExpatStart, ExpatEnd);
    XML_SetCharacterDataHandler(parser, ExpatText);
    const bool parsed =
        XML_Parse(parser, reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return parsed;
}

void XMLExpat(benchmark::State& state)
{
    const std::string& path = XmlPath();
    for (auto _ : state)
    {
        // Fresh counts each iteration keep the totals from growing across runs.
        ExpatCounts counts;
        if (!ExpatParse(path, counts))
            state.SkipWithError("expat refused the XML file");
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
    // Seed 11 fixes every name, size and word choice, so the loose files and both packs hold the
    // same bytes in the same order.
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
            // Entries are spread over 20 folders, so both the loose tree and the pack index have
            // nested paths.
            std::string name = "data/set" + std::to_string(i % 20) + "/file" + std::to_string(i) + ".txt";
            // The size runs from 1024 to 8191 bytes: the remainder is 0 to 7167.
            size_t size = 1024 + random() % 7168;
            std::vector<uint8_t> bytes;
            // Whole words are appended until the size is reached and then cut to it exactly, so a
            // file may end mid-word.
            while (bytes.size() < size)
            {
                const char* w = words[random() % 8];
                bytes.insert(bytes.end(), w, w + std::char_traits<char>::length(w));
            }
            bytes.resize(size);
            WriteFile(s.mLooseFolder + "/" + name, bytes);
            std::string error;
            // Each file goes into both builders with the same bytes; any refusal aborts, because a
            // pack missing entries would make the comparison meaningless.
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

// The result is the byte count Read gives, or -1 when the entry cannot be opened. The buffer is
// reused across entries, so it is only resized, not reallocated from scratch each time.
int64_t ReadEntry(const std::string& name, std::vector<uint8_t>& buffer)
{
    PFILE* file = PakFOpen(name, "rb");
    if (file == nullptr)
        return -1;
    long size = file->GetSize();
    buffer.resize(size_t(size));
    // A zero-size entry skips Read and counts as 0 bytes.
    long got = size > 0 ? file->Read(buffer.data(), 1, size) : 0;
    PakFClose(file);
    return got;
}

void PackRead(benchmark::State& state, const std::string& pack)
{
    const PackSet& set = Packs();
    // The pack layer holds one open pack, so any left over from an earlier case is closed before
    // opening the one under test.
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
    // Leaves no pack open for whatever runs next.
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

// A whole loose file through POSIX open, fstat and read: the bytes read,
// -1 when it cannot be opened.
int64_t ReadLoose(const std::string& path, std::vector<uint8_t>& buffer)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info;
    int64_t got = -1;
    if (::fstat(fd, &info) == 0)
    {
        buffer.resize(size_t(info.st_size));
        got = 0;
        // read may return fewer bytes than asked, so it loops until the size from fstat is
        // reached. A zero or negative return stops early, and the shorter count is returned. A
        // failed fstat gives -1.
        while (got < info.st_size)
        {
            const ssize_t n = ::read(fd, buffer.data() + got, size_t(info.st_size - got));
            if (n <= 0)
                break;
            got += n;
        }
    }
    ::close(fd);
    return got;
}

std::vector<std::string> LoosePaths()
{
    const PackSet& set = Packs();
    std::vector<std::string> paths;
    for (const std::string& name : set.mNames)
        paths.push_back(set.mLooseFolder + "/" + name);
    return paths;
}

void PackLoose(benchmark::State& state)
{
    // The full paths are built before timing, so string joining is not measured in the loose case.
    const std::vector<std::string> paths = LoosePaths();
    std::vector<uint8_t> buffer;
    for (auto _ : state)
    {
        int64_t total = 0;
        for (const std::string& path : paths)
            total += ReadLoose(path, buffer);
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
                // Red rises across the width and green down the height; blue is noise from 96 to
                // 159. For x = 512, r = 512 × 255 / 1024 = 127.
                uint32_t r = uint32_t(x * 255 / w), g = uint32_t(y * 255 / h), b = uint32_t(random() % 64 + 96);
                // Each pixel is packed as 0xAARRGGBB with alpha always 0xFF.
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

// libjpeg-turbo's plainest fast path: the file read whole with POSIX
// calls, then tjDecompress2 into a buffer of the picture's size kept from
// call to call. Empty pixels when it fails.
class TurboJpeg
{
public:
    TurboJpeg() : mHandle(tjInitDecompress()) {}
    // The handle is owned by the object and freed once; copying is deleted so two objects never
    // free the same handle.
    ~TurboJpeg() { tjDestroy(mHandle); }
    TurboJpeg(const TurboJpeg&) = delete;
    TurboJpeg& operator=(const TurboJpeg&) = delete;

    bool Decode(const std::string& path, std::vector<uint32_t>& pixels)
    {
        // A missing or empty file counts as a failure, because a decoder needs at least a header.
        if (ReadLoose(path, mFile) <= 0)
            return false;
        int width = 0, height = 0, subsampling = 0, colourSpace = 0;
        if (tjDecompressHeader3(mHandle, mFile.data(), mFile.size(), &width, &height, &subsampling,
                                &colourSpace) != 0)
            return false;
        // Resizing only when the size changes lets repeated decodes of one picture reuse the
        // buffer.
        if (pixels.size() != size_t(width) * size_t(height))
            pixels.resize(size_t(width) * size_t(height));
        // The pitch is width × 4 bytes. TJPF_BGRA stores B, G, R, A in memory, which a
        // little-endian host reads as 0xAARRGGBB words, the layout the pixel comparison expects
        // from ours.
        return tjDecompress2(mHandle, mFile.data(), mFile.size(), reinterpret_cast<unsigned char*>(pixels.data()),
                             width, width * 4, height, TJPF_BGRA, 0) == 0;
    }

private:
    tjhandle mHandle;
    // The file buffer is kept too, so the read into it is timed but its allocation is not
    // repeated.
    std::vector<uint8_t> mFile;
};

void JPEGTurbo(benchmark::State& state)
{
    const std::string& path = JpegPath();
    TurboJpeg turbo;
    std::vector<uint32_t> pixels;
    for (auto _ : state)
    {
        if (!turbo.Decode(path, pixels))
            state.SkipWithError("libjpeg-turbo cannot read the JPEG");
        benchmark::DoNotOptimize(pixels.data());
    }
}

// Each pair run once on its input, results compared: false (with a
// message) when any pair differs.
bool PairsAgree()
{
    bool agree = true;
    // Each pair is printed even after a mismatch, so one run shows every difference, not just the
    // first.
    auto report = [&agree](const char* pair, bool same, const std::string& detail) {
        std::printf("check %-28s %s%s\n", pair, same ? "equal" : "DIFFERENT", detail.c_str());
        agree = agree && same;
    };
    {
        // Ours is the MSB-first CRC of the polynomial, zlib's the reflected
        // one: the same work in the other bit order, so each is held to its
        // own definition (ours to a bit-by-bit reference, zlib's to its
        // published check value).
        const std::vector<uint8_t> bytes = RandomBytes(64 << 10, 1);
        // Starting at 0 with no final inversion makes this bit-by-bit loop the same definition
        // that UpdateCRC32 computes when seeded with 0.
        uint32_t reference = 0;
        for (uint8_t b : bytes)
        {
            // Each byte is folded into the top 8 bits, then shifted out one bit at a time, XORing
            // in the polynomial whenever the top bit was set.
            reference ^= uint32_t(b) << 24;
            for (int bit = 0; bit < 8; ++bit)
                reference = (reference & 0x80000000u) ? (reference << 1) ^ 0x04C11DB7u : reference << 1;
        }
        const char check[] = "123456789";
        const bool zlibRight = ::crc32(0, reinterpret_cast<const Bytef*>(check), 9) == 0xCBF43926u;
        report("CRC-32", Lark::UpdateCRC32(0, bytes.data(), bytes.size()) == reference && zlibRight,
               ", each against its own definition (zlib's is the reflected CRC)");
    }
    {
        const std::vector<uint8_t> bytes = RandomBytes(1 << 20, 2);
        uint8_t ours[Lark::kMd5DigestSize], theirs[MD5_DIGEST_LENGTH];
        Lark::Md5Buffer(bytes.data(), bytes.size(), ours);
        MD5(bytes.data(), bytes.size(), theirs);
        // All 16 digest bytes must match.
        report("MD5", std::memcmp(ours, theirs, sizeof(ours)) == 0, "");
    }
    {
        ExpatCounts counts;
        const bool parsed = ExpatParse(XmlPath(), counts);
        const int64_t tags = OurXmlTags(XmlPath());
        // Both conditions are needed; if expat fails, its count is partial and an equal number
        // would mean nothing. Here the expected count is 8802.
        report("XML", parsed && tags == counts.mElements,
               ", tags: " + std::to_string(tags) + " and " + std::to_string(counts.mElements));
    }
    {
        const PackSet& set = Packs();
        const std::vector<std::string> paths = LoosePaths();
        std::vector<uint8_t> loose, entry;
        int differing = 0;
        // Each pack is checked against every loose file: 2 × 2000 = 4000 comparisons. A pack that
        // fails to open counts once more, and its entries then fail one by one.
        for (const std::string& pack : {set.mPlainPack, set.mCompressedPack})
        {
            Lark::ClosePakFile();
            if (!Lark::OpenPakFile(pack, 0))
                ++differing;
            for (size_t i = 0; i < paths.size(); ++i)
            {
                const int64_t got = ReadEntry(set.mNames[i], entry);
                const int64_t read = ReadLoose(paths[i], loose);
                // Sizes must match and be non-negative, and the bytes must be equal, so a short
                // read on both sides still fails.
                differing += got != read || got < 0 || entry != loose;
            }
        }
        Lark::ClosePakFile();
        report("pack entries and loose files", differing == 0,
               ", " + std::to_string(differing) + " of " + std::to_string(2 * paths.size()) + " differ");
    }
    {
        const std::string& path = JpegPath();
        Lark::ImageLoadParams params(path, false);
        std::unique_ptr<ImageLib::Image> image(ImageLib::ReadJPEGImage(path, params));
        TurboJpeg turbo;
        std::vector<uint32_t> pixels;
        // The && chain stops at the first failure, so the memcmp below only runs when image is
        // non-null and both sides hold the same pixel count.
        const bool decoded = turbo.Decode(path, pixels) && image != nullptr &&
                             size_t(image->mWidth) * size_t(image->mHeight) == pixels.size();
        // This is an exact byte match over 1024 × 768 × 4 = 3,145,728 bytes, with no tolerance for
        // decoder rounding.
        report("JPEG pixels", decoded && std::memcmp(image->mBits, pixels.data(), pixels.size() * 4) == 0, "");
    }
    return agree;
}

}

// With an Arg, the registered name becomes "CRC32Ours/65536" (64 << 10 = 65536). MD5's 1 << 20
// gives "/1048576". PrintRatios looks results up by these names.
BENCHMARK(CRC32Ours)->Arg(64 << 10);
BENCHMARK(CRC32Zlib)->Arg(64 << 10);
BENCHMARK(MD5Ours)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(MD5OpenSSL)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(XMLOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(XMLExpat)->Unit(benchmark::kMillisecond);
BENCHMARK(PackPlainOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(PackCompressedOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(PackLoose)->Unit(benchmark::kMillisecond);
BENCHMARK(JPEGOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(JPEGTurbo)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Flags are parsed before anything else, so command-line options take effect before the checks
    // run.
    benchmark::Initialize(&argc, argv);
    if (!PairsAgree())
    {
        std::fprintf(stderr, "LoadingBench: a pair gives different results; nothing is timed\n");
        // Removal reports failure through the error_code, not an exception, so cleanup cannot turn
        // a clean exit into a crash.
        std::error_code ignored;
        fs::remove_all(BenchFolder(), ignored);
        return 1;
    }
    // The reporter collects results from the runs so PrintRatios can pair each of our cases with
    // its peer afterwards.
    BenchRatios::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    BenchRatios::PrintRatios(reporter, {
        {"CRC-32, 64 KB", "CRC32Ours/65536", "CRC32Zlib/65536", "1.5"},
        {"MD5, 1 MB", "MD5Ours/1048576", "MD5OpenSSL/1048576", "1.3"},
        {"XML, 600 KB file", "XMLOurs", "XMLExpat", "1.5"},
        {"pack, 2000 stored entries", "PackPlainOurs", "PackLoose", "1.0"},
        {"pack, 2000 compressed entries", "PackCompressedOurs", "PackLoose", "1.25"},
        {"JPEG, 1024 x 768", "JPEGOurs", "JPEGTurbo", "1.1"},
    });
    benchmark::Shutdown();
    // The folder and all the generated inputs are removed only after every case and the ratios are
    // done.
    std::error_code ignored;
    fs::remove_all(BenchFolder(), ignored);
    return 0;
}
