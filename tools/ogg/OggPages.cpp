/*
 * Takes Ogg files apart into pages or packets and builds them up again. Pages are cut and joined
 * as raw bytes, going by their segment tables, while packets pass through a libogg stream state
 * that handles the lacing. A page's stored checksum covers its header and body, so any change to
 * either has to be followed by SetChecksum. The whole-file edits go through EachPage, which keeps
 * that order for them.
 */
#include "tools/ogg/OggPages.h"

#include <ogg/ogg.h>

#include <cstring>

namespace DataKit {

namespace {

// The fixed part of a page header. Its last byte, at offset 26, counts the segment table entries
// that follow.
constexpr std::size_t kHeaderBytes = 27;

// Puts the value together byte by byte, so the result doesn't depend on the host's byte order. The
// caller makes sure that at + 3 is inside the bytes.
std::uint32_t ReadLe32(const Bytes& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

void WriteLe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Applies change to each page and only then makes the checksum, which has to cover the new header.
// Bytes that SplitOggPages passes over are missing from the result.
template <typename F>
Bytes EachPage(const Bytes& file, F change) {
    std::vector<S_OggPage> pages = SplitOggPages(file);
    for (S_OggPage& page : pages) {
        change(page);
        page.SetChecksum();
    }
    return JoinOggPages(pages);
}

}  // namespace

// The serial fills header bytes 14 to 17 and the number 18 to 21. The casts keep all 32 bits, so a
// negative serial reads back as it was set.
int S_OggPage::Serial() const { return static_cast<int>(ReadLe32(m_header, 14)); }
void S_OggPage::SetSerial(int serial) { WriteLe32(m_header, 14, static_cast<std::uint32_t>(serial)); }
std::uint32_t S_OggPage::Number() const { return ReadLe32(m_header, 18); }
void S_OggPage::SetNumber(std::uint32_t number) { WriteLe32(m_header, 18, number); }

void S_OggPage::SetChecksum() {
    // The ogg_page only borrows the two buffers. libogg zeroes the checksum field before computing
    // and stores the result in m_header, so the old value has no effect.
    ogg_page page{m_header.data(), static_cast<long>(m_header.size()), m_body.data(), static_cast<long>(m_body.size())};
    ogg_page_checksum_set(&page);
}

std::vector<S_OggPage> SplitOggPages(const Bytes& file) {
    std::vector<S_OggPage> pages;
    std::size_t at = 0;
    // at never passes the file's size, so this unsigned subtraction can't wrap.
    while (file.size() - at >= kHeaderBytes) {
        if (std::memcmp(file.data() + at, "OggS", 4) != 0) {
            // Moves on by one byte, to find a page at any offset after foreign bytes.
            ++at;
            continue;
        }
        // With two segments of 255 and 10 bytes, the header is 29 bytes, the body 265, and the
        // next page is looked for 294 bytes further on.
        const std::size_t header = kHeaderBytes + file[at + 26];
        // A page cut short ends the split; neither it nor what follows is returned.
        if (file.size() - at < header) break;
        std::size_t body = 0;
        for (std::size_t i = at + kHeaderBytes; i < at + header; ++i) body += file[i];
        if (file.size() - at - header < body) break;
        S_OggPage page;
        page.m_header.assign(file.begin() + static_cast<std::ptrdiff_t>(at),
                             file.begin() + static_cast<std::ptrdiff_t>(at + header));
        page.m_body.assign(file.begin() + static_cast<std::ptrdiff_t>(at + header),
                           file.begin() + static_cast<std::ptrdiff_t>(at + header + body));
        pages.push_back(std::move(page));
        at += header + body;
    }
    return pages;
}

Bytes JoinOggPages(const std::vector<S_OggPage>& pages) {
    Bytes out;
    for (const S_OggPage& page : pages) {
        AppendBytes(out, page.m_header.data(), page.m_header.size());
        AppendBytes(out, page.m_body.data(), page.m_body.size());
    }
    return out;
}

S_OggPage MakeOggPage(int serial, std::uint32_t number, std::uint8_t flags, const Bytes& body, std::int64_t granule) {
    S_OggPage page;
    page.m_header = {'O', 'g', 'g', 'S', 0, flags};
    // Stops one byte short of the fixed header, because the segment count is appended once the
    // lacing is known.
    page.m_header.resize(kHeaderBytes - 1, 0);
    for (int i = 0; i < 8; ++i) page.m_header[6 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(granule >> (8 * i));
    page.SetSerial(serial);
    page.SetNumber(number);
    // A lacing value below 255 ends a packet, so the remainder is appended even when it is 0: 600
    // bytes give 255, 255, 90, and 510 give 255, 255, 0. The number of values has to fit in one
    // byte, hence the limit on the body.
    Bytes lacing(body.size() / 255, 255);
    lacing.push_back(static_cast<std::uint8_t>(body.size() % 255));
    page.m_header.push_back(static_cast<std::uint8_t>(lacing.size()));
    page.m_header.insert(page.m_header.end(), lacing.begin(), lacing.end());
    page.m_body = body;
    page.SetChecksum();
    return page;
}

Bytes WithPagesRenumbered(const Bytes& file, std::uint32_t by) {
    return EachPage(file, [by](S_OggPage& page) { page.SetNumber(page.Number() + by); });
}

Bytes WithSerial(const Bytes& file, int serial) {
    return EachPage(file, [serial](S_OggPage& page) { page.SetSerial(serial); });
}

std::vector<S_OggPacket> OggPackets(const Bytes& file) {
    std::vector<S_OggPacket> packets;
    const std::vector<S_OggPage> pages = SplitOggPages(file);
    if (pages.empty()) return packets;
    ogg_stream_state stream;
    ogg_stream_init(&stream, pages.front().Serial());
    for (const S_OggPage& bytes : pages) {
        if (bytes.Serial() != pages.front().Serial()) continue;
        // ogg_page takes pointers to mutable bytes and the pages are const. libogg copies the body
        // into the stream, so the copy may go after this round.
        S_OggPage copy = bytes;
        ogg_page page{copy.m_header.data(), static_cast<long>(copy.m_header.size()), copy.m_body.data(),
                      static_cast<long>(copy.m_body.size())};
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        // The result is 0 when a packet needs another page and -1 at a gap; both end the loop for
        // this page. The packet's memory belongs to the stream, so its bytes are copied out.
        while (ogg_stream_packetout(&stream, &packet) == 1)
            packets.push_back({Bytes(packet.packet, packet.packet + packet.bytes), packet.granulepos});
    }
    ogg_stream_clear(&stream);
    return packets;
}

Bytes MakeOggStream(int serial, const std::vector<S_OggPacket>& packets) {
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    Bytes out;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        Bytes bytes = packets[i].m_bytes;
        ogg_packet packet{};
        packet.packet = bytes.data();
        packet.bytes = static_cast<long>(bytes.size());
        packet.b_o_s = i == 0 ? 1 : 0;
        packet.e_o_s = i + 1 == packets.size() ? 1 : 0;
        // OggPackets gives -1 to packets that don't end a page, but here each packet ends its own,
        // so a negative position becomes 0.
        packet.granulepos = packets[i].m_granule < 0 ? 0 : packets[i].m_granule;
        packet.packetno = static_cast<ogg_int64_t>(i);
        ogg_stream_packetin(&stream, &packet);
        ogg_page page;
        // Flushing after each packet keeps it from sharing a page with the next. A packet too
        // large for one page comes out as several.
        while (ogg_stream_flush(&stream, &page) != 0) {
            AppendBytes(out, page.header, static_cast<std::size_t>(page.header_len));
            AppendBytes(out, page.body, static_cast<std::size_t>(page.body_len));
        }
    }
    ogg_stream_clear(&stream);
    return out;
}

}  // namespace DataKit
