#pragma once

#include <cstdint>
#include <vector>

#include "tools/common/FileWrite.h"

namespace DataKit {

// One Ogg page as bytes, for taking files apart and putting hostile ones together.
struct S_OggPage {
    Bytes m_header;  // 27 bytes and the segment table
    Bytes m_body;

    int Serial() const;
    void SetSerial(int serial);
    std::uint32_t Number() const;
    void SetNumber(std::uint32_t number);
    // The begin-of-stream (2) and end-of-stream (4) flags and the continued-packet flag (1).
    std::uint8_t Flags() const { return m_header[5]; }
    void SetFlags(std::uint8_t flags) { m_header[5] = flags; }
    // The checksum made anew over the page as it now is.
    void SetChecksum();
};

// The pages one after another as their segment tables frame them, from the
// first capture pattern on; checksums are not looked at, and bytes that are no
// page are passed over.
std::vector<S_OggPage> SplitOggPages(const Bytes& file);
Bytes JoinOggPages(const std::vector<S_OggPage>& pages);

// A page holding the bytes as packet data (less than 255 * 255 bytes), its checksum set.
S_OggPage MakeOggPage(int serial, std::uint32_t number, std::uint8_t flags, const Bytes& body,
                      std::int64_t granule = 0);

// The file with every page's number `by` higher and its checksum made anew.
Bytes WithPagesRenumbered(const Bytes& file, std::uint32_t by);
// The file with every page under the serial and its checksum made anew.
Bytes WithSerial(const Bytes& file, int serial);

// The packets of the file's first stream, in order; each with the granule
// position libogg gives it (-1 on all but a page's last).
struct S_OggPacket {
    Bytes m_bytes;
    std::int64_t m_granule = -1;
};
std::vector<S_OggPacket> OggPackets(const Bytes& file);
// The packets as one stream, each on pages of its own, the first beginning the
// stream and the last ending it.
Bytes MakeOggStream(int serial, const std::vector<S_OggPacket>& packets);

}  // namespace DataKit
