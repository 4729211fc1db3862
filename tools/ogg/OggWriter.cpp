/*
 * Encodes interleaved samples into an Ogg Vorbis file in memory with libvorbis and libogg. The
 * three header packets come first, then the samples go in by chunks as floats, come back as
 * blocks, turn into packets in the bitrate manager and leave as pages. A write of zero frames
 * marks the end of the input and lets the encoder drain.
 */
#include "tools/ogg/OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace DataKit {

namespace {

constexpr int kStreamSerial = 0x5441;  // fixed: repeatable output
constexpr long kChunkFrames = 1024;

void AppendPage(Bytes& out, const ogg_page& page) {
    AppendBytes(out, page.header, static_cast<std::size_t>(page.header_len));
    AppendBytes(out, page.body, static_cast<std::size_t>(page.body_len));
}

}  // namespace

Bytes MakeOggVorbis(const std::vector<std::int16_t>& samples, int channels, long rate, float quality) {
    if (channels < 1 || rate <= 0) return {};
    vorbis_info info;
    vorbis_info_init(&info);
    // On failure only info has been set up, so it alone is cleared.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return {};
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kStreamSerial);

    Bytes out;
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // Flushing forces the headers out now, since Vorbis wants the first audio packet to begin on a
    // fresh page.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

    // Whole frames only: 7 stereo samples make 3 frames, and the odd one is dropped.
    const long total = static_cast<long>(samples.size()) / channels;
    long done = 0;
    bool end = false;
    while (!end) {
        // 2500 frames go in as 1024, 1024 and 452; the next round gets 0 and ends the input.
        const long n = std::min(kChunkFrames, total - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            // Splits the interleaved samples into one array per channel, scaled so that -32768
            // becomes -1 and 32767 stays just below 1.
            for (long f = 0; f < n; ++f)
                for (int c = 0; c < channels; ++c)
                    buffer[c][f] = samples[static_cast<std::size_t>((done + f) * channels + c)] / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        } else {
            vorbis_analysis_wrote(&dsp, 0);  // end of the input
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                // Unlike a flush, this gives out a page only once enough data has gathered or the
                // stream ends.
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    AppendPage(out, page);
                    if (ogg_page_eos(&page)) end = true;
                }
            }
        }
        // If no end-of-stream page has come by now, the rest is flushed, and end is set regardless
        // so that the loop can't run on.
        if (n <= 0 && !end) {
            while (ogg_stream_flush(&stream, &page) != 0) {
                AppendPage(out, page);
                if (ogg_page_eos(&page)) end = true;
            }
            end = true;
        }
    }

    // The encoder state refers to info, so info is cleared last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace DataKit
