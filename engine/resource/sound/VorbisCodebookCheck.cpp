#include "engine/resource/sound/VorbisCodebookCheck.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>

#include "engine/utility/DebugPrint.h"

namespace Orvin::Resource::SoundManager {

namespace {

// Streams whose headers are being read at one time; an encoder starts one.
constexpr int kMaxStartingStreams = 16;
// A Vorbis stream's identification, comment and setup headers come first.
constexpr int kHeaderPackets = 3;
constexpr long kCodebookSync = 0x564342;

int BitsOf(std::uint64_t value) {
    int bits = 0;
    for (; value != 0; value >>= 1) ++bits;
    return bits;
}

bool IsVorbisHeader(const ogg_packet& packet, int type) {
    return packet.bytes >= 7 && packet.packet[0] == type && std::memcmp(packet.packet + 1, "vorbis", 6) == 0;
}

// Whether base^exponent stays at most limit.
bool PowerAtMost(std::uint64_t base, std::uint32_t exponent, std::uint64_t limit) {
    std::uint64_t power = 1;
    for (std::uint32_t i = 0; i < exponent; ++i) {
        if (power > limit / base) return false;
        power *= base;
    }
    return power <= limit;
}

// The values a lookup of type 1 stores: the greatest r with r^dimensions <= entries.
std::uint64_t LatticeValues(std::uint32_t entries, std::uint32_t dimensions) {
    if (entries == 0 || dimensions == 0) return 0;
    std::uint64_t low = 1, high = entries;
    while (low < high) {
        const std::uint64_t middle = low + (high - low + 1) / 2;
        if (PowerAtMost(middle, dimensions, entries))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

// Bits least significant first, as Vorbis packs them. A read past the end gives
// -1, and so does every read after it.
class C_BitReader {
public:
    C_BitReader(const unsigned char* data, std::size_t size) : m_data(data), m_bits(std::uint64_t{size} * 8) {}

    // Up to 32 bits.
    long Read(int count) {
        if (!Skip(static_cast<std::uint64_t>(count))) return -1;
        const std::uint64_t start = m_position - static_cast<std::uint64_t>(count);
        const int shift = static_cast<int>(start & 7);
        std::uint64_t value = 0;
        for (int i = 0; 8 * i < count + shift; ++i) value |= std::uint64_t{m_data[(start >> 3) + i]} << (8 * i);
        return static_cast<long>((value >> shift) & ((std::uint64_t{1} << count) - 1));
    }
    bool Skip(std::uint64_t count) {
        if (m_failed || m_bits - m_position < count) {
            m_failed = true;
            return false;
        }
        m_position += count;
        return true;
    }

private:
    const unsigned char* m_data;
    std::uint64_t m_bits;
    std::uint64_t m_position = 0;
    bool m_failed = false;
};

// Reads the codebooks of setup headers, bit for bit as the decoder does, keeping
// the totals over every header of the file.
class C_CodebookReader {
public:
    // False once the file is judged: over a limit, or a header unreadable.
    bool ReadSetup(const ogg_packet& packet);
    const S_CodebookVerdict& GetVerdict() const { return m_verdict; }
    bool Judge(eCodebookVerdict verdict, std::uint64_t amount = 0) {
        m_verdict = {verdict, amount};
        return false;
    }

private:
    bool ReadCodebook(C_BitReader& bits);
    bool SkipLengths(C_BitReader& bits, std::uint32_t entries);
    bool SkipLookup(C_BitReader& bits, long type, std::uint32_t entries, std::uint32_t dimensions);

    std::uint64_t m_entries = 0;
    std::uint64_t m_values = 0;
    S_CodebookVerdict m_verdict;
};

bool C_CodebookReader::ReadSetup(const ogg_packet& packet) {
    C_BitReader bits(packet.packet, static_cast<std::size_t>(packet.bytes));
    bits.Skip(7 * 8);
    const long count = bits.Read(8);
    if (count < 0) return Judge(eCodebookVerdict::UNREADABLE);
    for (long i = 0; i <= count; ++i) {
        if (!ReadCodebook(bits)) return false;
    }
    return true;
}

bool C_CodebookReader::ReadCodebook(C_BitReader& bits) {
    if (bits.Read(24) != kCodebookSync) return Judge(eCodebookVerdict::UNREADABLE);
    const long dimensions = bits.Read(16);
    const long entries = bits.Read(24);
    if (dimensions < 0 || entries < 0) return Judge(eCodebookVerdict::UNREADABLE);
    // Judged before its lengths are read: a codebook too large costs nothing more.
    if (entries > static_cast<long>(kMaxCodebookEntries))
        return Judge(eCodebookVerdict::CODEBOOK_TOO_LARGE, static_cast<std::uint64_t>(entries));
    m_entries += static_cast<std::uint64_t>(entries);
    if (m_entries > kMaxStreamCodebookEntries) return Judge(eCodebookVerdict::TOO_MANY_ENTRIES, m_entries);
    const auto count = static_cast<std::uint32_t>(entries);
    if (!SkipLengths(bits, count)) return false;
    const long type = bits.Read(4);
    if (type < 0 || type > 2) return Judge(eCodebookVerdict::UNREADABLE);
    if (type == 0) return true;
    m_values += static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(dimensions);
    if (m_values > kMaxStreamCodebookValues) return Judge(eCodebookVerdict::TOO_MANY_VALUES, m_values);
    return SkipLookup(bits, type, count, static_cast<std::uint32_t>(dimensions));
}

bool C_CodebookReader::SkipLengths(C_BitReader& bits, std::uint32_t entries) {
    const long ordered = bits.Read(1);
    const long first = bits.Read(ordered == 1 ? 5 : 1);  // the first length, or whether sparse
    if (ordered < 0 || first < 0) return Judge(eCodebookVerdict::UNREADABLE);
    if (ordered == 0) {
        // Five bits a length, each after a bit saying whether the entry is used
        // when the lengths are sparse.
        for (std::uint32_t i = 0; i < entries; ++i) {
            if (first == 1 && bits.Read(1) == 0) continue;
            if (bits.Read(5) < 0) return Judge(eCodebookVerdict::UNREADABLE);
        }
        return true;
    }
    // Runs of entries, each one bit longer than the last.
    long length = first + 1;
    for (std::uint32_t done = 0; done < entries; ++length) {
        const long run = bits.Read(BitsOf(entries - done));
        if (run < 0 || length > 32 || static_cast<std::uint64_t>(run) > entries - done)
            return Judge(eCodebookVerdict::UNREADABLE);
        done += static_cast<std::uint32_t>(run);
    }
    return true;
}

bool C_CodebookReader::SkipLookup(C_BitReader& bits, long type, std::uint32_t entries, std::uint32_t dimensions) {
    bits.Read(32);  // minimum
    bits.Read(32);  // delta
    const long value_bits = bits.Read(4) + 1;
    if (bits.Read(1) < 0) return Judge(eCodebookVerdict::UNREADABLE);
    const std::uint64_t values =
        type == 1 ? LatticeValues(entries, dimensions) : static_cast<std::uint64_t>(entries) * dimensions;
    return bits.Skip(values * static_cast<std::uint64_t>(value_bits)) || Judge(eCodebookVerdict::UNREADABLE);
}

constexpr std::size_t kPageHeaderBytes = 27;

// The first capture pattern starting in [from, limit), or size when there is none.
std::size_t FindCapture(const std::uint8_t* data, std::size_t size, std::size_t from, std::size_t limit) {
    const std::size_t last = std::min(limit, size >= 4 ? size - 3 : 0);  // a pattern must fit in the data
    for (std::size_t at = from; at < last;) {
        const void* found = std::memchr(data + at, 'O', last - at);
        if (found == nullptr) break;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data);
        if (std::memcmp(data + at, "OggS", 4) == 0) return at;
        ++at;
    }
    return size;
}

// Where the page at `at` ends by its own segment table; 0 when it runs past the
// data, which is where the library's framing stops too.
std::size_t PageEnd(const std::uint8_t* data, std::size_t size, std::size_t at) {
    if (size - at < kPageHeaderBytes) return 0;
    const std::size_t header = kPageHeaderBytes + std::size_t{data[at + 26]};
    if (size - at < header) return 0;
    std::size_t end = at + header;
    for (std::size_t i = at + kPageHeaderBytes; i < at + header; ++i) end += data[i];
    return end <= size ? end : 0;
}

// A logical stream whose headers are still to come.
struct S_StartingStream {
    ogg_stream_state m_state{};
    bool m_used = false;
    int m_packets = 0;
};

// Follows every Vorbis stream that starts in the file through its headers, the
// pages framed as the library the decoder reads them with frames them, and
// checked by it where they matter.
class C_SetupHeaderScan {
public:
    C_SetupHeaderScan() { ogg_sync_init(&m_sync); }
    ~C_SetupHeaderScan();
    C_SetupHeaderScan(const C_SetupHeaderScan&) = delete;
    C_SetupHeaderScan& operator=(const C_SetupHeaderScan&) = delete;

    S_CodebookVerdict Run(const std::uint8_t* data, std::size_t size);

private:
    // Whether the page could begin a stream, carries headers, or hides a capture
    // pattern that the framing would fall back on if the page proved damaged.
    bool MayMatter(const std::uint8_t* data, std::size_t size, std::size_t at, std::size_t end);
    // The page checked by the library and taken; false when it is damaged.
    bool TakeCheckedPage(const std::uint8_t* page, std::size_t size);
    // False once the file is judged.
    bool TakePage(ogg_page& page);
    bool TakePackets(S_StartingStream& stream);
    S_StartingStream* Find(int serial);
    S_StartingStream* Start(int serial);
    void Release(S_StartingStream& stream);

    ogg_sync_state m_sync{};
    S_StartingStream m_streams[kMaxStartingStreams];
    C_CodebookReader m_reader;
    bool m_judged = false;
};

C_SetupHeaderScan::~C_SetupHeaderScan() {
    for (S_StartingStream& stream : m_streams) Release(stream);
    ogg_sync_clear(&m_sync);
}

// The library's framing goes on right after a good page, and after a damaged one
// at the next capture pattern past its start. A page with no capture pattern inside
// it leads to the same place either way, so one that cannot matter is passed over
// without checking its sum, which is nearly all of a file's cost.
S_CodebookVerdict C_SetupHeaderScan::Run(const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = FindCapture(data, size, 0, size); at < size && !m_judged;) {
        const std::size_t end = PageEnd(data, size, at);
        if (end == 0) break;
        std::size_t next = end;
        if (MayMatter(data, size, at, end) && !TakeCheckedPage(data + at, end - at)) next = at + 1;
        at = FindCapture(data, size, next, size);
    }
    return m_reader.GetVerdict();
}

bool C_SetupHeaderScan::MayMatter(const std::uint8_t* data, std::size_t size, std::size_t at, std::size_t end) {
    const bool begins = (data[at + 5] & 0x02) != 0;
    const int serial = static_cast<int>(std::uint32_t{data[at + 14]} | std::uint32_t{data[at + 15]} << 8 |
                                        std::uint32_t{data[at + 16]} << 16 | std::uint32_t{data[at + 17]} << 24);
    return begins || Find(serial) != nullptr || FindCapture(data, size, at + 1, end) < end;
}

bool C_SetupHeaderScan::TakeCheckedPage(const std::uint8_t* bytes, std::size_t size) {
    ogg_sync_reset(&m_sync);
    char* buffer = ogg_sync_buffer(&m_sync, static_cast<long>(size));
    if (buffer == nullptr) return false;
    std::memcpy(buffer, bytes, size);
    ogg_sync_wrote(&m_sync, static_cast<long>(size));
    ogg_page page;
    if (ogg_sync_pageout(&m_sync, &page) != 1) return false;
    m_judged = !TakePage(page);
    return true;
}

bool C_SetupHeaderScan::TakePage(ogg_page& page) {
    const int serial = ogg_page_serialno(&page);
    S_StartingStream* stream = ogg_page_bos(&page) != 0 ? Start(serial) : Find(serial);
    if (stream == nullptr) {
        // A stream begun beyond the limit cannot be followed, and its setup must not go unread.
        if (ogg_page_bos(&page) != 0) return m_reader.Judge(eCodebookVerdict::TOO_MANY_STREAMS, kMaxStartingStreams);
        return true;
    }
    ogg_stream_pagein(&stream->m_state, &page);
    if (!TakePackets(*stream)) return false;
    if (ogg_page_eos(&page) != 0) Release(*stream);
    return true;
}

bool C_SetupHeaderScan::TakePackets(S_StartingStream& stream) {
    ogg_packet packet;
    for (int result; stream.m_used && (result = ogg_stream_packetout(&stream.m_state, &packet)) != 0;) {
        const int index = stream.m_packets++;
        // A hole takes a packet's place; whatever follows it is still looked at.
        if (result > 0 && index == 0 && !IsVorbisHeader(packet, 1)) {
            Release(stream);  // another codec: the decoder passes it by
            break;
        }
        if (result > 0 && IsVorbisHeader(packet, 5) && !m_reader.ReadSetup(packet)) return false;
        if (stream.m_packets >= kHeaderPackets) Release(stream);
    }
    return true;
}

S_StartingStream* C_SetupHeaderScan::Find(int serial) {
    for (S_StartingStream& stream : m_streams) {
        if (stream.m_used && stream.m_state.serialno == serial) return &stream;
    }
    return nullptr;
}

S_StartingStream* C_SetupHeaderScan::Start(int serial) {
    S_StartingStream* stream = Find(serial);
    if (stream != nullptr) {
        // The same serial begun again: a new link of a chained file.
        ogg_stream_reset_serialno(&stream->m_state, serial);
        stream->m_packets = 0;
        return stream;
    }
    for (S_StartingStream& free : m_streams) {
        if (free.m_used) continue;
        ogg_stream_init(&free.m_state, serial);
        free.m_used = true;
        free.m_packets = 0;
        return &free;
    }
    return nullptr;
}

void C_SetupHeaderScan::Release(S_StartingStream& stream) {
    if (!stream.m_used) return;
    ogg_stream_clear(&stream.m_state);
    stream.m_used = false;
}

}  // namespace

S_CodebookVerdict CheckVorbisCodebooks(const std::uint8_t* data, std::size_t size) {
    C_SetupHeaderScan scan;
    return scan.Run(data, size);
}

bool MayDecoderBuildCodebooks(const std::uint8_t* data, std::size_t size, const char* file_name) {
    const S_CodebookVerdict verdict = CheckVorbisCodebooks(data, size);
    const auto amount = static_cast<unsigned long long>(verdict.m_amount);
    switch (verdict.m_verdict) {
        case eCodebookVerdict::BOUNDED:
            return true;
        case eCodebookVerdict::UNREADABLE:
            break;
        case eCodebookVerdict::CODEBOOK_TOO_LARGE:
            DebugPrint("FAILED opening %s: a codebook of %llu entries, more than the %u a codebook may have\n",
                       file_name, amount, kMaxCodebookEntries);
            break;
        case eCodebookVerdict::TOO_MANY_ENTRIES:
            DebugPrint("FAILED opening %s: codebooks of more than %llu entries in all\n", file_name,
                       static_cast<unsigned long long>(kMaxStreamCodebookEntries));
            break;
        case eCodebookVerdict::TOO_MANY_STREAMS:
            DebugPrint("FAILED opening %s: more than %llu streams begin at once\n", file_name, amount);
            break;
        case eCodebookVerdict::TOO_MANY_VALUES:
            DebugPrint("FAILED opening %s: codebook lookups of more than %llu values in all\n", file_name,
                       static_cast<unsigned long long>(kMaxStreamCodebookValues));
            break;
    }
    return false;
}

}  // namespace Orvin::Resource::SoundManager
