/*
 * Encodes interleaved 16-bit PCM into an Ogg Vorbis byte string with libvorbisenc. The three
 * header packets are flushed onto their own pages first. The PCM is then fed in blocks of up to
 * 1024 frames, and each block is followed by Drain, which runs every ready block through analysis
 * and bitrate management and appends each finished page to out. Writing zero frames marks the end
 * of input, a last flush emits the final partial page, and then all libvorbis and libogg state is
 * cleared.
 */
#include "VorbisEncoder.h"

#include <vorbis/vorbisenc.h>

#include <cstdlib>
#include <cstring>

namespace AudioLib
{

namespace
{
void AppendPage(const ogg_page& page, std::string& out)
{
    // A page goes out as its header bytes followed by its body bytes.
    out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
}

// Moves every finished block through the encoder into pages.
void Drain(vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& stream, std::string& out)
{
    ogg_packet packet;
    ogg_page page;
    // Passing no packet to vorbis_analysis leaves packet output to the bitrate manager, whose
    // packets are collected by the inner loop.
    while (vorbis_analysis_blockout(&dsp, &block) == 1)
    {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
        {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page) != 0)
                AppendPage(page, out);
        }
    }
}
}

bool EncodeOggVorbis(const std::vector<int16_t>& pcm, uint32_t channels, uint32_t frequency, float quality,
                     std::string& out)
{
    // Only mono and stereo are accepted; no encoder state exists yet, so there is nothing to
    // clear.
    if (channels < 1 || channels > 2 || frequency == 0)
        return false;
    out.clear();
    vorbis_info info;
    vorbis_info_init(&info);
    // On failure only info has been initialised, so only info is cleared.
    if (vorbis_encode_init_vbr(&info, long(channels), long(frequency), quality) != 0)
    {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing, rather than waiting for pageout, forces the headers onto pages of their own, so
    // the audio starts on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(page, out);

    // A trailing partial frame is dropped.
    const size_t frames = pcm.size() / channels;
    constexpr size_t kBlock = 1024;
    for (size_t start = 0; start < frames; start += kBlock)
    {
        const size_t count = frames - start < kBlock ? frames - start : kBlock;
        float** buffer = vorbis_analysis_buffer(&dsp, int(count));
        // libvorbis takes one float array per channel, so the interleaved input is split here and
        // scaled to -1..1: -32768 becomes -1.0 and 32767 just under 1.0.
        for (size_t i = 0; i < count; ++i)
            for (uint32_t c = 0; c < channels; ++c)
                buffer[c][i] = float(pcm[(start + i) * channels + c]) / 32768.0f;
        vorbis_analysis_wrote(&dsp, int(count));
        Drain(dsp, block, stream, out);
    }
    // Writing zero frames tells the encoder that input has ended, so the following Drain can
    // finish the last blocks.
    vorbis_analysis_wrote(&dsp, 0);
    Drain(dsp, block, stream, out);
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(page, out);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

}
