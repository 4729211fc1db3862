#pragma once

// Hand-made Ogg files of the kind that once crashed the Vorbis decoder, hung it
// or took it seconds and gigabytes, built in code so that no large file is kept.
// Shared by the sound tests, the fuzz replay and the loader benchmark.

#include <ogg/ogg.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/ogg/OggCodebookWriter.h"
#include "tools/ogg/OggPages.h"
#include "tools/ogg/OggWriter.h"

namespace Hostile::Ogg {

using Bytes = std::vector<std::uint8_t>;
using DataKit::S_CodebookShape;

constexpr int kHiddenSerial = 0x48;
constexpr int kOtherSerial = 0x6F;
// The data kit's codebook streams and tones each have a serial of their own.
constexpr int kCodebookSerial = 0x5442;

inline Bytes Cat(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A short stereo tone as an encoder writes it.
inline Bytes Tone(int frames = 4000, int channels = 2, long rate = 44100, float quality = 0.4f) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames * channels));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<int>(i * 61 % 30000) - 15000);
    return DataKit::MakeOggVorbis(samples, channels, rate, quality);
}

// `count` codebooks of `entries` in a stream whose first page is numbered 1.
inline Bytes FirstPageNumberedOne(int count, std::uint32_t entries) {
    return DataKit::WithPagesRenumbered(DataKit::MakeOggWithCodebooks(count, S_CodebookShape{entries}), 1);
}

// The bytes of a page's header that holds the most: 255 segments.
constexpr std::size_t kFullPageHeaderBytes = 27 + 255;

// A page whose checksum holds, of a stream never begun, its body the bytes and
// then zeros up to the most a page holds.
inline Bytes PageHolding(const Bytes& bytes, std::uint32_t number = 0) {
    Bytes body = bytes;
    if (body.size() < 255 * 255 - 1) body.resize(255 * 255 - 1, 0);
    return DataKit::JoinOggPages({DataKit::MakeOggPage(kOtherSerial, number, 0, body)});
}

inline std::vector<DataKit::S_OggPage> Pages(const Bytes& file) { return DataKit::SplitOggPages(file); }

// A tone, then a page whose body holds a stream of 100 codebooks of 8,388,607
// entries; with `last_page_after`, that stream's last page follows as a page of its own.
inline Bytes LinkInsideAPage(bool last_page_after) {
    const Bytes hidden = DataKit::WithSerial(DataKit::MakeOggWithCodebooks(100, S_CodebookShape{8388607}), kHiddenSerial);
    Bytes file = Cat(Tone(1000), PageHolding(hidden));
    if (last_page_after) file = Cat(file, DataKit::JoinOggPages({Pages(hidden).back()}));
    return file;
}

// A tone, a page holding a hidden stream of one codebook of 1,048,577 entries, the
// tone again under another serial, and the hidden stream's last page.
inline Bytes ToneAroundAHiddenStream() {
    const Bytes hidden = DataKit::WithSerial(DataKit::MakeOggWithCodebooks(1, S_CodebookShape{1048577}), kHiddenSerial);
    const Bytes tone = Tone(20000);
    return Cat(Cat(Cat(tone, PageHolding(hidden)), DataKit::WithSerial(tone, 0x5443)),
               DataKit::JoinOggPages({Pages(hidden).back()}));
}

// A tone with a second stream begun beside it, of another codec, and `pages`
// empty pages of that stream after the tone.
inline Bytes OtherStreamPages(int pages) {
    const std::vector<DataKit::S_OggPage> tone = Pages(Tone(1000));
    const std::string text = "\x80theora";
    std::vector<DataKit::S_OggPage> out = {tone.front(),
                                           DataKit::MakeOggPage(kOtherSerial, 0, 2, Bytes(text.begin(), text.end()))};
    out.insert(out.end(), tone.begin() + 1, tone.end());
    Bytes file = DataKit::JoinOggPages(out);
    for (int i = 1; i <= pages; ++i) {
        const DataKit::S_OggPage page = DataKit::MakeOggPage(kOtherSerial, static_cast<std::uint32_t>(i), 0, {});
        file.insert(file.end(), page.m_header.begin(), page.m_header.end());
    }
    return file;
}

// `links` chained streams, each of one small codebook and 64 floors, residues,
// mappings and modes, each under a serial of its own.
inline Bytes ChainedLinks(int links, int copies = 64) {
    const Bytes link = DataKit::MakeOggWithCodebooks(1, S_CodebookShape{2}, copies);
    Bytes file;
    for (int i = 0; i < links; ++i) {
        const Bytes serial = DataKit::WithSerial(link, 0x1000 + i);
        file.insert(file.end(), serial.begin(), serial.end());
    }
    return file;
}

// A bit writer's bits as bytes, the writer cleared.
inline Bytes TakeBits(oggpack_buffer& bits) {
    const Bytes out(oggpack_get_buffer(&bits), oggpack_get_buffer(&bits) + oggpack_bytes(&bits));
    oggpack_writeclear(&bits);
    return out;
}

// A stream of the data kit's with a setup of one codebook of `entries` of the
// dimensions, without a lookup, and `residues` residues of the partitions, each
// with that codebook as its group codebook: the decoder maps every way of reading
// the partitions off it, partitions^dimensions rows of dimensions values a residue.
inline Bytes ResidueMaps(std::uint32_t entries, std::uint32_t dimensions, int partitions, int residues) {
    std::vector<DataKit::S_OggPacket> packets = DataKit::OggPackets(DataKit::MakeOggWithCodebooks(1, S_CodebookShape{2}));
    auto bits_of = [](std::uint32_t value) {
        int bits = 0;
        for (; value != 0; value >>= 1) ++bits;
        return bits;
    };
    oggpack_buffer out;
    oggpack_writeinit(&out);
    oggpack_write(&out, 5, 8);
    for (const char c : {'v', 'o', 'r', 'b', 'i', 's'}) oggpack_write(&out, static_cast<unsigned char>(c), 8);
    oggpack_write(&out, 0, 8);  // one codebook
    oggpack_write(&out, 0x564342, 24);
    oggpack_write(&out, dimensions, 16);
    oggpack_write(&out, entries, 24);
    // Ordered lengths of a complete code, as the data kit writes them.
    oggpack_write(&out, 1, 1);
    const int length = entries > 1 ? bits_of(entries - 1) : 1;
    const std::uint32_t shorter = entries > 1 ? (1u << length) - entries : 0;
    oggpack_write(&out, static_cast<unsigned long>(shorter > 0 ? length - 2 : length - 1), 5);
    if (shorter > 0) oggpack_write(&out, shorter, bits_of(entries));
    oggpack_write(&out, entries - shorter, bits_of(entries - shorter));
    oggpack_write(&out, 0, 4);                                // no lookup
    oggpack_write(&out, 0, 6), oggpack_write(&out, 0, 16);    // one time slot
    oggpack_write(&out, 0, 6), oggpack_write(&out, 1, 16);    // one floor of type 1
    oggpack_write(&out, 0, 5), oggpack_write(&out, 0, 2), oggpack_write(&out, 8, 4);  // without partitions
    oggpack_write(&out, static_cast<unsigned long>(residues - 1), 6);
    for (int r = 0; r < residues; ++r) {
        for (const int field_bits : {16, 24, 24, 24}) oggpack_write(&out, 0, field_bits);  // type 0 over nothing
        oggpack_write(&out, static_cast<unsigned long>(partitions - 1), 6);
        oggpack_write(&out, 0, 8);  // group codebook 0
        for (int j = 0; j < partitions; ++j) oggpack_write(&out, 0, 4);  // no cascade
    }
    oggpack_write(&out, 0, 6);  // one mapping: no submaps or coupling, floor 0, residue 0
    for (const int field_bits : {16, 1, 1, 2, 8, 8, 8}) oggpack_write(&out, 0, field_bits);
    oggpack_write(&out, 0, 6);  // one mode, of short blocks
    for (const int field_bits : {1, 16, 16, 8}) oggpack_write(&out, 0, field_bits);
    oggpack_write(&out, 1, 1);  // framing
    packets[2].m_bytes = TakeBits(out);
    return DataKit::MakeOggStream(kCodebookSerial, packets);
}

// A tone, then `bytes` of the capture pattern every 11 bytes, each taken for a
// page of some 50 KB whose checksum fails.
inline Bytes CaptureEvery11Bytes(std::size_t bytes) {
    Bytes file = Tone(1000);
    const std::uint8_t pattern[11] = {'O', 'g', 'g', 'S', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (std::size_t i = 0; i < bytes; ++i) file.push_back(pattern[i % 11]);
    return file;
}

// A tone, then page headers back to back, each claiming a body of 255 * 255
// bytes that is only the headers after it.
inline Bytes PagesClaimingFullBodies(std::size_t bytes) {
    Bytes file = Tone(1000);
    DataKit::S_OggPage page = DataKit::MakeOggPage(kOtherSerial, 1, 0, Bytes(255 * 255 - 1, 0));
    page.m_header.back() = 255;
    while (file.size() < bytes) file.insert(file.end(), page.m_header.begin(), page.m_header.end());
    return file;
}

// A stream whose setup header is `bytes` long, zeros after its framing bit.
inline Bytes SetupOfBytes(std::size_t bytes) {
    std::vector<DataKit::S_OggPacket> packets = DataKit::OggPackets(DataKit::MakeOggWithCodebooks(1, S_CodebookShape{2}));
    packets[2].m_bytes.resize(bytes, 0);
    return DataKit::MakeOggStream(kCodebookSerial, packets);
}

// A stream whose comment header holds one comment of `bytes`, as a picture would
// be kept there: its pages end no packet but the last.
inline Bytes CommentOfBytes(std::size_t bytes) {
    std::vector<DataKit::S_OggPacket> packets = DataKit::OggPackets(DataKit::MakeOggWithCodebooks(1, S_CodebookShape{2}));
    const std::string field = "PICTURE=";
    Bytes comment = {3, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 1, 0, 0, 0};  // no vendor text, one comment
    const auto length = static_cast<std::uint32_t>(field.size() + bytes);
    for (int i = 0; i < 4; ++i) comment.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    comment.insert(comment.end(), field.begin(), field.end());
    comment.resize(comment.size() + bytes, 'x');
    comment.push_back(1);  // framing
    packets[1].m_bytes = comment;
    return DataKit::MakeOggStream(kCodebookSerial, packets);
}

// A stream of one small codebook, its identification header alone, cut there;
// then a link of the same serial whose setup holds `entries`.
inline Bytes CutLinkThenSameSerial(std::uint32_t entries) {
    const Bytes cut = DataKit::JoinOggPages({Pages(DataKit::MakeOggWithCodebooks(1, S_CodebookShape{2})).front()});
    return Cat(cut, DataKit::MakeOggWithCodebooks(1, S_CodebookShape{entries}));
}

// A stream whose fourth packet, where its audio begins, looks like a setup
// header of one codebook of `entries`.
inline Bytes FourthPacketLikeASetup(std::uint32_t entries) {
    std::vector<DataKit::S_OggPacket> packets = DataKit::OggPackets(DataKit::MakeOggWithCodebooks(1, S_CodebookShape{2}));
    const std::vector<DataKit::S_OggPacket> large = DataKit::OggPackets(DataKit::MakeOggWithCodebooks(1, S_CodebookShape{entries}));
    packets.insert(packets.begin() + 3, DataKit::S_OggPacket{large[2].m_bytes, 0});
    return DataKit::MakeOggStream(kCodebookSerial, packets);
}

// A stream of one codebook of `entries`, each packet on a page of its own, with
// the flags of the page that holds packet `index` changed to `flags`: the decoder
// reads on through a page of its stream among the headers whatever its flags say.
inline Bytes WithHeaderPageFlags(std::uint32_t entries, std::size_t index, std::uint8_t flags) {
    std::vector<DataKit::S_OggPage> pages = Pages(
        DataKit::MakeOggStream(kCodebookSerial, DataKit::OggPackets(DataKit::MakeOggWithCodebooks(1, S_CodebookShape{entries}))));
    pages[index].SetFlags(flags);
    pages[index].SetChecksum();
    return DataKit::JoinOggPages(pages);
}

// A page of the serial framing the packets one after another.
inline DataKit::S_OggPage PacketsPage(int serial, std::uint32_t number, std::uint8_t flags,
                                      const std::vector<Bytes>& packets, std::int64_t granule) {
    DataKit::S_OggPage page = DataKit::MakeOggPage(serial, number, flags, {}, granule);
    page.m_header.resize(27);
    Bytes lacing;
    for (const Bytes& packet : packets) {
        for (std::size_t left = packet.size();; left -= 255) {
            lacing.push_back(static_cast<std::uint8_t>(left < 255 ? left : 255));
            if (left < 255) break;
        }
        page.m_body.insert(page.m_body.end(), packet.begin(), packet.end());
    }
    page.m_header[26] = static_cast<std::uint8_t>(lacing.size());
    page.m_header.insert(page.m_header.end(), lacing.begin(), lacing.end());
    page.SetChecksum();
    return page;
}

// The headers of the data kit's mono stream of one small codebook (`modes` modes of
// short blocks), then its first two audio packets on one page whose granule position
// says 1: the decoder keeps one sample of the two packets' 128. With `more` audio
// packets of silence after them, 128 samples each.
inline std::vector<DataKit::S_OggPage> OneSampleStream(int modes = 1, int more = 0) {
    const std::vector<DataKit::S_OggPacket> packets =
        DataKit::OggPackets(DataKit::MakeOggWithCodebooks(1, S_CodebookShape{2}, modes));
    std::vector<DataKit::S_OggPage> pages = {
        PacketsPage(kCodebookSerial, 0, 2, {packets[0].m_bytes}, 0),
        PacketsPage(kCodebookSerial, 1, 0, {packets[1].m_bytes, packets[2].m_bytes}, 0),
        PacketsPage(kCodebookSerial, 2, 0, {packets[3].m_bytes, packets[4].m_bytes}, 1)};
    if (more > 0)
        pages.push_back(PacketsPage(kCodebookSerial, 3, 0, std::vector<Bytes>(static_cast<std::size_t>(more), Bytes{0}),
                                    1 + 128 * static_cast<std::int64_t>(more)));
    return pages;
}

// One sample of audio (and `more` packets of silence), then `count` pages of its
// stream that hold nothing, the last ending the stream.
inline Bytes OneSampleThenEmptyPages(int count, int more = 0) {
    std::vector<DataKit::S_OggPage> pages = OneSampleStream(1, more);
    for (int i = 0; i < count; ++i) {
        const auto number = static_cast<std::uint32_t>(pages.size());
        pages.push_back(PacketsPage(kCodebookSerial, number, i + 1 == count ? 4 : 0, {}, 1));
    }
    return DataKit::JoinOggPages(pages);
}

// One sample of audio, then `count` packets of the one byte, 255 a page, the last
// page ending the stream. 0xFF is no audio packet at all; 0x06 names mode 3 of a
// stream of three modes.
inline Bytes OneSampleThenPacketsWithoutAudio(int count, std::uint8_t byte = 0xFF, int more = 0) {
    std::vector<DataKit::S_OggPage> pages = OneSampleStream(byte == 0x06 ? 3 : 1, more);
    for (int done = 0; done < count;) {
        const int n = std::min(255, count - done);
        done += n;
        const auto number = static_cast<std::uint32_t>(pages.size());
        pages.push_back(PacketsPage(kCodebookSerial, number, done == count ? 4 : 0,
                                    std::vector<Bytes>(static_cast<std::size_t>(n), Bytes{byte}), 1));
    }
    return DataKit::JoinOggPages(pages);
}

// One sample of audio, then `count` pages that each end the stream with an audio
// packet of silence whose granule position says 1 again: the decoder cuts each
// packet's samples back to nothing.
inline Bytes OneSampleThenEndedPages(int count, int more = 0) {
    std::vector<DataKit::S_OggPage> pages = OneSampleStream(1, more);
    const std::int64_t granule = 1 + 128 * static_cast<std::int64_t>(more);
    for (int i = 0; i < count; ++i) {
        const auto number = static_cast<std::uint32_t>(pages.size());
        pages.push_back(PacketsPage(kCodebookSerial, number, 4, {Bytes{0}}, granule));
    }
    return DataKit::JoinOggPages(pages);
}

// One sample of audio (and `more` packets of silence), then pages of its stream
// whose checksums fail, `bytes` of them in all, and a last page ending the stream.
inline Bytes OneSampleThenDamagedPages(std::size_t bytes, int more = 0) {
    std::vector<DataKit::S_OggPage> pages = OneSampleStream(1, more);
    const std::int64_t granule = 1 + 128 * static_cast<std::int64_t>(more);
    for (std::size_t done = 0; done < bytes;) {
        const auto number = static_cast<std::uint32_t>(pages.size());
        pages.push_back(PacketsPage(kCodebookSerial, number, 0, {Bytes(4000, 0)}, granule));
        pages.back().m_header[22] ^= 1;
        done += pages.back().m_header.size() + pages.back().m_body.size();
    }
    const auto number = static_cast<std::uint32_t>(pages.size());
    pages.push_back(PacketsPage(kCodebookSerial, number, 4, {}, granule));
    return DataKit::JoinOggPages(pages);
}

}  // namespace Hostile::Ogg
