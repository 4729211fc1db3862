#include "engine/resource/sound/VorbisCodebookCheck.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/utility/DebugPrint.h"

namespace Orvin::Resource::SoundManager {

namespace {

// Readings of headers at one time; an encoder's file needs one.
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
    // Up to 32 bits, or 0 past the end (which Failed then tells).
    long ReadOrZero(int count) { return std::max(Read(count), 0L); }
    bool Failed() const { return m_failed; }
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

constexpr int kMaxModes = 64;
constexpr int kMaxSetupCodebooks = 256;

// The codebooks of the setup being read, as its residues name them.
struct S_SetupCodebooks {
    int m_count = 0;
    std::uint32_t m_entries[kMaxSetupCodebooks] = {};
    std::uint32_t m_dimensions[kMaxSetupCodebooks] = {};
};

// The values of the map the decoder builds for a residue of the partitions over
// its group codebook: partitions^dimensions rows of dimensions values. None for a
// residue the decoder refuses (no such codebook, or more rows than its entries).
std::uint64_t ResidueMapValues(const S_SetupCodebooks& books, long group_book, long partitions) {
    if (group_book < 0 || group_book >= books.m_count) return 0;
    const std::uint64_t entries = books.m_entries[group_book];
    const std::uint64_t dimensions = books.m_dimensions[group_book];
    if (dimensions == 0) return 0;
    std::uint64_t rows = 1;
    for (std::uint64_t d = 0; d < dimensions && partitions > 1; ++d) {
        rows *= static_cast<std::uint64_t>(partitions);
        if (rows > entries) return 0;
    }
    return rows > entries ? 0 : rows * dimensions;
}

// The modes a setup header ends with, which say how much of an audio packet the
// decoder reads before it decodes it: none when the setup could not be read.
struct S_AudioModes {
    int m_count = 0;
    bool m_long[kMaxModes] = {};  // whose window flags follow the mode
};

// Reads what follows the codebooks of a setup header the library has taken, as
// far as its modes: time slots, floors, residues and mappings skipped bit for bit
// as the library reads them.
class C_ModeReader {
public:
    C_ModeReader(C_BitReader& bits, int channels, const S_SetupCodebooks& books)
        : m_bits(bits), m_channels(channels), m_channel_bits(BitsOf(static_cast<std::uint64_t>(channels > 0 ? channels - 1 : 0))),
          m_books(books) {}
    S_AudioModes Read();
    // Of every residue read.
    std::uint64_t GetResidueMapValues() const { return m_residue_map_values; }

private:
    long R(int count) { return m_bits.ReadOrZero(count); }
    void SkipFloor();
    void SkipResidue();
    void SkipMapping();

    C_BitReader& m_bits;
    int m_channels;
    int m_channel_bits;
    const S_SetupCodebooks& m_books;
    std::uint64_t m_residue_map_values = 0;
};

S_AudioModes C_ModeReader::Read() {
    for (long i = R(6); i >= 0; --i) R(16);  // time slots
    for (long i = R(6); i >= 0; --i) SkipFloor();
    for (long i = R(6); i >= 0; --i) SkipResidue();
    for (long i = R(6); i >= 0; --i) SkipMapping();
    S_AudioModes modes;
    modes.m_count = static_cast<int>(R(6)) + 1;
    for (int i = 0; i < modes.m_count; ++i) {
        modes.m_long[i] = R(1) == 1;
        R(16);  // window
        R(16);  // transform
        R(8);   // mapping
    }
    if (m_bits.Failed()) modes.m_count = 0;
    return modes;
}

void C_ModeReader::SkipFloor() {
    if (R(16) == 0) {
        R(8), R(16), R(16), R(6), R(8);  // order, rate, bark map, amplitude bits and offset
        for (long books = R(4); books >= 0; --books) R(8);
        return;
    }
    const long partitions = R(5);
    long classes = 0;
    long partition_class[32] = {};
    for (long j = 0; j < partitions; ++j) classes = std::max(classes, (partition_class[j] = R(4)) + 1);
    long dimensions[16] = {};
    for (long j = 0; j < classes; ++j) {
        dimensions[j] = R(3) + 1;
        const long subclasses = R(2);
        if (subclasses != 0) R(8);
        for (long k = 0; k < (1L << subclasses); ++k) R(8);
    }
    R(2);  // multiplier
    const int range_bits = static_cast<int>(R(4));
    for (long j = 0; j < partitions; ++j) {
        for (long k = 0; k < dimensions[partition_class[j]]; ++k) R(range_bits);
    }
}

void C_ModeReader::SkipResidue() {
    R(16), R(24), R(24), R(24);  // type, begin, end, grouping
    const long partitions = R(6) + 1;
    m_residue_map_values += ResidueMapValues(m_books, R(8), partitions);
    long books = 0;
    for (long j = 0; j < partitions; ++j) {
        long cascade = R(3);
        if (R(1) == 1) cascade |= R(5) << 3;
        for (; cascade != 0; cascade >>= 1) books += cascade & 1;
    }
    for (long j = 0; j < books; ++j) R(8);
}

void C_ModeReader::SkipMapping() {
    R(16);  // type
    const long submaps = R(1) == 1 ? R(4) + 1 : 1;
    if (R(1) == 1) {
        for (long steps = R(8); steps >= 0; --steps) R(m_channel_bits), R(m_channel_bits);
    }
    R(2);  // reserved
    if (submaps > 1) {
        for (int c = 0; c < m_channels; ++c) R(4);
    }
    for (long j = 0; j < submaps; ++j) R(8), R(8), R(8);  // time, floor and residue
}

// Whether the decoder takes the packet for audio: the first bit clear, a mode the
// setup has, and for a long block both window flags there.
bool GivesAudio(const ogg_packet& packet, const S_AudioModes& modes) {
    C_BitReader bits(packet.packet, static_cast<std::size_t>(packet.bytes));
    if (bits.Read(1) != 0) return false;
    const long mode = bits.Read(BitsOf(static_cast<std::uint64_t>(modes.m_count - 1)));
    if (mode < 0 || mode >= modes.m_count) return false;
    return !modes.m_long[mode] || bits.Read(2) >= 0;
}

// Reads the codebooks of setup headers, bit for bit as the decoder does, keeping
// the totals over every header of the file.
class C_CodebookReader {
public:
    // False once the file is judged: over a limit, or a header unreadable. The
    // modes are read as well, for a stream of the channels.
    bool ReadSetup(const ogg_packet& packet, int channels);
    // Those of the setup last read.
    const S_AudioModes& GetModes() const { return m_modes; }
    const S_CodebookVerdict& GetVerdict() const { return m_verdict; }
    bool Judge(eCodebookVerdict verdict, std::uint64_t amount = 0) {
        m_verdict = {verdict, amount};
        return false;
    }

private:
    bool ReadCodebook(C_BitReader& bits);
    bool SkipLengths(C_BitReader& bits, std::uint32_t entries);
    bool SkipLookup(C_BitReader& bits, long type, std::uint32_t entries, std::uint32_t dimensions);
    // A codebook's entries, or its lookup's values, into the file's totals and the
    // setup's; false once over a limit.
    bool AddEntries(std::uint64_t entries);
    bool AddValues(std::uint64_t values);

    std::uint64_t m_entries = 0;
    std::uint64_t m_values = 0;
    std::uint32_t m_setups = 0;  // read so far, the one being read among them
    std::uint64_t m_setup_entries = 0;
    std::uint64_t m_setup_values = 0;
    S_SetupCodebooks m_books;
    S_AudioModes m_modes;
    S_CodebookVerdict m_verdict;
};

bool C_CodebookReader::ReadSetup(const ogg_packet& packet, int channels) {
    m_modes = {};
    m_books = {};
    ++m_setups;
    m_setup_entries = 0;
    m_setup_values = 0;
    C_BitReader bits(packet.packet, static_cast<std::size_t>(packet.bytes));
    bits.Skip(7 * 8);
    const long count = bits.Read(8);
    if (count < 0) return Judge(eCodebookVerdict::UNREADABLE);
    for (long i = 0; i <= count; ++i) {
        if (!ReadCodebook(bits)) return false;
    }
    C_ModeReader modes(bits, channels, m_books);
    m_modes = modes.Read();
    // A setup cut short is refused by the decoder before it maps a residue.
    if (m_modes.m_count != 0 && modes.GetResidueMapValues() > kMaxLinkResidueMapValues)
        return Judge(eCodebookVerdict::RESIDUE_MAPS_TOO_LARGE, modes.GetResidueMapValues());
    return true;
}

// The first setup's codebooks are built as the file loads; a later link's, where
// the audio crosses into it.
bool C_CodebookReader::AddEntries(std::uint64_t entries) {
    m_entries += entries;
    if (m_entries > kMaxStreamCodebookEntries) return Judge(eCodebookVerdict::TOO_MANY_ENTRIES, m_entries);
    m_setup_entries += entries;
    if (m_setups > 1 && m_setup_entries > kMaxLaterLinkCodebookEntries)
        return Judge(eCodebookVerdict::LATER_LINK_TOO_MANY_ENTRIES, m_setup_entries);
    return true;
}

bool C_CodebookReader::AddValues(std::uint64_t values) {
    m_values += values;
    if (m_values > kMaxStreamCodebookValues) return Judge(eCodebookVerdict::TOO_MANY_VALUES, m_values);
    m_setup_values += values;
    if (m_setups > 1 && m_setup_values > kMaxLaterLinkCodebookValues)
        return Judge(eCodebookVerdict::LATER_LINK_TOO_MANY_VALUES, m_setup_values);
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
    if (!AddEntries(static_cast<std::uint64_t>(entries))) return false;
    const auto count = static_cast<std::uint32_t>(entries);
    m_books.m_entries[m_books.m_count] = count;
    m_books.m_dimensions[m_books.m_count++] = static_cast<std::uint32_t>(dimensions);
    if (!SkipLengths(bits, count)) return false;
    const long type = bits.Read(4);
    if (type < 0 || type > 2) return Judge(eCodebookVerdict::UNREADABLE);
    if (type == 0) return true;
    if (!AddValues(static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(dimensions))) return false;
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
constexpr std::size_t kMaxPageHeaderBytes = kPageHeaderBytes + 255;

// The first capture pattern at or after `from`, or size when there is none.
std::size_t FindCapture(const std::uint8_t* data, std::size_t size, std::size_t from) {
    const std::size_t last = size >= 4 ? size - 3 : 0;  // a pattern must fit in the data
    for (std::size_t at = from; at < last;) {
        const void* found = std::memchr(data + at, 'O', last - at);
        if (found == nullptr) break;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data);
        if (std::memcmp(data + at, "OggS", 4) == 0) return at;
        ++at;
    }
    return size;
}

// What the library makes of the capture pattern at `at`.
struct S_Candidate {
    std::size_t m_end = 0;  // where the page ends by its segment table; 0 when past the data
    bool m_whole = false;   // its checksum holds
};

// The library waits for a page that runs past the data, and that wait is the
// end of the file; a page that fits is a page only when its checksum holds.
S_Candidate ExaminePage(const std::uint8_t* data, std::size_t size, std::size_t at) {
    S_Candidate candidate;
    if (size - at < kPageHeaderBytes) return candidate;
    const std::size_t header = kPageHeaderBytes + std::size_t{data[at + 26]};
    if (size - at < header) return candidate;
    std::size_t end = at + header;
    for (std::size_t i = at + kPageHeaderBytes; i < at + header; ++i) end += data[i];
    if (end > size) return candidate;
    candidate.m_end = end;
    std::uint8_t copy[kMaxPageHeaderBytes];
    std::memcpy(copy, data + at, header);
    ogg_page page{copy, static_cast<long>(header), const_cast<std::uint8_t*>(data + at + header),
                  static_cast<long>(end - at - header)};
    ogg_page_checksum_set(&page);  // sums the page as the library does, into the copy
    candidate.m_whole = std::memcmp(copy + 22, data + at + 22, 4) == 0;
    return candidate;
}

// A stream's headers as one way of reading them takes them: from a page that
// begins the stream, through every page of its serial after it. The decoder's
// own reading of them gives what its audio packets are read against.
struct S_HeaderReading {
    ogg_stream_state m_state{};
    vorbis_info m_info{};
    vorbis_comment m_comment{};
    bool m_used = false;
    bool m_headers_read = true;  // every header so far taken by the decoder's reading
    int m_packets = 0;
    S_AudioModes m_modes;
};

// A Vorbis stream past its headers: its packets as the decoder meets them when it
// plays, each read as far as the decoder reads one before it decodes it.
struct S_AudioReading {
    ogg_stream_state m_state{};
    S_AudioModes m_modes;
    bool m_used = false;
};

// Follows every Vorbis stream that begins in the file through its headers.
class C_SetupHeaderScan {
public:
    C_SetupHeaderScan() = default;
    ~C_SetupHeaderScan();
    C_SetupHeaderScan(const C_SetupHeaderScan&) = delete;
    C_SetupHeaderScan& operator=(const C_SetupHeaderScan&) = delete;

    S_CodebookVerdict Run(const std::uint8_t* data, std::size_t size);

private:
    // False once the file is judged.
    bool TakePage(ogg_page& page);
    bool TakePackets(S_HeaderReading& reading);
    bool TakeHeader(const ogg_packet& packet, int channels);
    bool CountPage(ogg_page& page, int serial);
    // The reading's headers are all read: its stream goes on as audio.
    bool FollowAudio(S_HeaderReading& reading);
    bool TakeAudio(S_AudioReading& audio);
    bool IsVorbisSerial(int serial) const;
    S_HeaderReading* Start(int serial);
    void Release(S_HeaderReading& reading);
    void Release(S_AudioReading& audio);

    S_HeaderReading m_readings[kMaxStartingStreams];
    // One a serial: the latest of its links whose headers were read.
    S_AudioReading m_audio[kMaxLinks];
    int m_vorbis_serials[kMaxLinks] = {};
    std::uint32_t m_links = 0;
    std::uint32_t m_other_pages = 0;
    std::uint32_t m_pages_ending_no_packet = 0;
    std::uint32_t m_packets_without_audio = 0;
    std::uint32_t m_stream_ends = 0;
    std::uint64_t m_setup_bytes = 0;
    std::uint64_t m_audio_page_bytes = 0;
    std::uint64_t m_no_audio_packet_bytes = 0;
    C_CodebookReader m_reader;
};

C_SetupHeaderScan::~C_SetupHeaderScan() {
    for (S_HeaderReading& reading : m_readings) Release(reading);
    for (S_AudioReading& audio : m_audio) Release(audio);
}

// Every capture pattern is looked at, inside good pages too, in the order of the
// file: whichever one the decoder frames from is then one of the pages read here.
S_CodebookVerdict C_SetupHeaderScan::Run(const std::uint8_t* data, std::size_t size) {
    const std::uint64_t damage_budget = std::uint64_t{size} + kDamagedBytesAllowance;
    std::uint64_t damaged = 0;
    std::size_t covered = 0;  // the end of the last good page
    for (std::size_t at = FindCapture(data, size, 0); at < size; at = FindCapture(data, size, at + 1)) {
        const S_Candidate candidate = ExaminePage(data, size, at);
        if (candidate.m_end == 0) continue;
        if (!candidate.m_whole) {
            damaged += candidate.m_end - at;
            if (damaged > damage_budget) return {eCodebookVerdict::TOO_MUCH_DAMAGE, damaged};
            continue;
        }
        if (at < covered) return {eCodebookVerdict::HIDDEN_PAGE, at};
        covered = candidate.m_end;
        const std::size_t header = kPageHeaderBytes + std::size_t{data[at + 26]};
        ogg_page page{const_cast<std::uint8_t*>(data + at), static_cast<long>(header),
                      const_cast<std::uint8_t*>(data + at + header), static_cast<long>(candidate.m_end - at - header)};
        if (!TakePage(page)) break;
    }
    S_CodebookVerdict verdict = m_reader.GetVerdict();
    verdict.m_packets_without_audio = m_packets_without_audio;
    verdict.m_bytes_without_audio = size - std::min<std::uint64_t>(size, m_audio_page_bytes) + m_no_audio_packet_bytes;
    return verdict;
}

// A page of a serial whose headers are being read goes on with that reading; a
// page that begins a stream also starts a reading of its own, for the decoder
// starts afresh there when it opens a link, and reads on through it when it is
// still among the headers of the same serial.
bool C_SetupHeaderScan::TakePage(ogg_page& page) {
    const int serial = ogg_page_serialno(&page);
    for (S_AudioReading& audio : m_audio) {
        if (!audio.m_used || audio.m_state.serialno != serial) continue;
        ogg_stream_pagein(&audio.m_state, &page);
        if (!TakeAudio(audio)) return false;
    }
    for (S_HeaderReading& reading : m_readings) {
        if (!reading.m_used || reading.m_state.serialno != serial) continue;
        ogg_stream_pagein(&reading.m_state, &page);
        if (!TakePackets(reading)) return false;
    }
    if (ogg_page_bos(&page) != 0) {
        S_HeaderReading* reading = Start(serial);
        // A stream begun beyond the limit cannot be followed, and its setup must not go unread.
        if (reading == nullptr) return m_reader.Judge(eCodebookVerdict::TOO_MANY_STREAMS, kMaxStartingStreams);
        ogg_stream_pagein(&reading->m_state, &page);
        if (!TakePackets(*reading)) return false;
    }
    return CountPage(page, serial);
}

bool C_SetupHeaderScan::CountPage(ogg_page& page, int serial) {
    if (!IsVorbisSerial(serial)) {
        if (++m_other_pages > kMaxOtherStreamPages)
            return m_reader.Judge(eCodebookVerdict::TOO_MANY_OTHER_PAGES, m_other_pages);
        return true;
    }
    if (ogg_page_packets(&page) == 0 && ++m_pages_ending_no_packet > kMaxPagesEndingNoPacket)
        return m_reader.Judge(eCodebookVerdict::TOO_MANY_PAGES_ENDING_NO_PACKET, m_pages_ending_no_packet);
    if (ogg_page_eos(&page) != 0 && ++m_stream_ends > kMaxStreamEnds)
        return m_reader.Judge(eCodebookVerdict::TOO_MANY_STREAM_ENDS, m_stream_ends);
    if (ogg_page_packets(&page) > 0 && ogg_page_eos(&page) == 0)
        m_audio_page_bytes += static_cast<std::uint64_t>(page.header_len + page.body_len);
    return true;
}

bool C_SetupHeaderScan::TakePackets(S_HeaderReading& reading) {
    ogg_packet packet;
    for (int result; reading.m_used && (result = ogg_stream_packetout(&reading.m_state, &packet)) != 0;) {
        const int index = reading.m_packets++;
        // A hole takes a packet's place; whatever follows it is still looked at.
        if (result > 0 && index == 0) {
            if (!IsVorbisHeader(packet, 1)) {
                Release(reading);  // another codec: the decoder passes it by
                break;
            }
            if (m_links == kMaxLinks) return m_reader.Judge(eCodebookVerdict::TOO_MANY_LINKS, m_links + 1);
            m_vorbis_serials[m_links++] = reading.m_state.serialno;
        }
        if (result > 0 && IsVorbisHeader(packet, 5)) {
            if (!TakeHeader(packet, reading.m_info.channels)) return false;
            reading.m_modes = m_reader.GetModes();
        }
        // Only once its codebooks are judged is a setup given to the library.
        if (result <= 0 || vorbis_synthesis_headerin(&reading.m_info, &reading.m_comment, &packet) != 0)
            reading.m_headers_read = false;
        if (reading.m_packets >= kHeaderPackets) return FollowAudio(reading);
    }
    return true;
}

bool C_SetupHeaderScan::FollowAudio(S_HeaderReading& reading) {
    if (!reading.m_headers_read || reading.m_modes.m_count == 0) {
        Release(reading);  // the decoder refuses the link
        return true;
    }
    const int serial = reading.m_state.serialno;
    S_AudioReading* slot = nullptr;
    for (S_AudioReading& audio : m_audio) {
        if (audio.m_used && audio.m_state.serialno == serial) slot = &audio;
        if (slot == nullptr && !audio.m_used) slot = &audio;
    }
    if (slot == nullptr) {  // not met: each slot's serial is a link counted, and links are bounded
        Release(reading);
        return true;
    }
    Release(*slot);
    // The reading's stream and its headers move on as they are, with whatever
    // audio packets its last page holds after the setup.
    slot->m_state = reading.m_state;
    slot->m_modes = reading.m_modes;
    slot->m_used = true;
    vorbis_comment_clear(&reading.m_comment);
    vorbis_info_clear(&reading.m_info);
    reading = S_HeaderReading{};
    return TakeAudio(*slot);
}

bool C_SetupHeaderScan::TakeAudio(S_AudioReading& audio) {
    ogg_packet packet;
    for (int result; (result = ogg_stream_packetout(&audio.m_state, &packet)) != 0;) {
        if (result < 0 || GivesAudio(packet, audio.m_modes)) continue;  // a hole, or audio
        m_no_audio_packet_bytes += static_cast<std::uint64_t>(packet.bytes);
        if (++m_packets_without_audio > kMaxPacketsWithoutAudio)
            return m_reader.Judge(eCodebookVerdict::TOO_MANY_PACKETS_WITHOUT_AUDIO, m_packets_without_audio);
    }
    return true;
}

bool C_SetupHeaderScan::TakeHeader(const ogg_packet& packet, int channels) {
    m_setup_bytes += static_cast<std::uint64_t>(packet.bytes);
    if (m_setup_bytes > kMaxSetupBytes) return m_reader.Judge(eCodebookVerdict::SETUP_TOO_LARGE, m_setup_bytes);
    return m_reader.ReadSetup(packet, channels);
}

bool C_SetupHeaderScan::IsVorbisSerial(int serial) const {
    return std::find(m_vorbis_serials, m_vorbis_serials + m_links, serial) != m_vorbis_serials + m_links;
}

// A new stream state expects a page numbered 0; reset, it takes the first page
// whatever its number, as the decoder's does.
S_HeaderReading* C_SetupHeaderScan::Start(int serial) {
    for (S_HeaderReading& free : m_readings) {
        if (free.m_used) continue;
        ogg_stream_init(&free.m_state, serial);
        ogg_stream_reset_serialno(&free.m_state, serial);
        vorbis_info_init(&free.m_info);
        vorbis_comment_init(&free.m_comment);
        free.m_used = true;
        free.m_headers_read = true;
        free.m_packets = 0;
        return &free;
    }
    return nullptr;
}

void C_SetupHeaderScan::Release(S_HeaderReading& reading) {
    if (!reading.m_used) return;
    ogg_stream_clear(&reading.m_state);
    vorbis_comment_clear(&reading.m_comment);
    vorbis_info_clear(&reading.m_info);
    reading.m_used = false;
}

void C_SetupHeaderScan::Release(S_AudioReading& audio) {
    if (!audio.m_used) return;
    ogg_stream_clear(&audio.m_state);
    audio.m_used = false;
}

}  // namespace

S_CodebookVerdict CheckVorbisCodebooks(const std::uint8_t* data, std::size_t size) {
    C_SetupHeaderScan scan;
    return scan.Run(data, size);
}

bool MayDecoderBuildCodebooks(const std::uint8_t* data, std::size_t size, const char* file_name,
                              std::uint64_t* bytes_without_audio) {
    const S_CodebookVerdict verdict = CheckVorbisCodebooks(data, size);
    if (bytes_without_audio != nullptr) *bytes_without_audio = verdict.m_bytes_without_audio;
    // What each verdict says after the file's name: with the amount that went over
    // its limit, or with the limit.
    struct S_Refusal {
        eCodebookVerdict m_verdict;
        const char* m_format;
        std::uint64_t m_number;
    };
    const S_Refusal refusals[] = {
        {eCodebookVerdict::CODEBOOK_TOO_LARGE, "a codebook of %llu entries, more than the 131072 a codebook may have",
         verdict.m_amount},
        {eCodebookVerdict::TOO_MANY_ENTRIES, "codebooks of more than %llu entries in all", kMaxStreamCodebookEntries},
        {eCodebookVerdict::TOO_MANY_VALUES, "codebook lookups of more than %llu values in all", kMaxStreamCodebookValues},
        {eCodebookVerdict::TOO_MANY_STREAMS, "more than %llu streams begin at once", verdict.m_amount},
        {eCodebookVerdict::HIDDEN_PAGE, "a page inside the body of another, at byte %llu", verdict.m_amount},
        {eCodebookVerdict::TOO_MUCH_DAMAGE, "damaged pages claim more than %llu bytes", size + kDamagedBytesAllowance},
        {eCodebookVerdict::TOO_MANY_LINKS, "more than %llu Vorbis streams begin", kMaxLinks},
        {eCodebookVerdict::SETUP_TOO_LARGE, "setup headers of more than %llu bytes in all", kMaxSetupBytes},
        {eCodebookVerdict::TOO_MANY_OTHER_PAGES, "more than %llu pages of streams that are not Vorbis",
         kMaxOtherStreamPages},
        {eCodebookVerdict::TOO_MANY_PAGES_ENDING_NO_PACKET, "more than %llu pages of Vorbis streams end no packet",
         kMaxPagesEndingNoPacket},
        {eCodebookVerdict::TOO_MANY_PACKETS_WITHOUT_AUDIO, "more than %llu packets after the headers give no audio",
         kMaxPacketsWithoutAudio},
        {eCodebookVerdict::TOO_MANY_STREAM_ENDS, "more than %llu pages end a Vorbis stream", kMaxStreamEnds},
        {eCodebookVerdict::LATER_LINK_TOO_MANY_ENTRIES, "a later link's codebooks of more than %llu entries",
         kMaxLaterLinkCodebookEntries},
        {eCodebookVerdict::LATER_LINK_TOO_MANY_VALUES, "a later link's codebook lookups of more than %llu values",
         kMaxLaterLinkCodebookValues},
        {eCodebookVerdict::RESIDUE_MAPS_TOO_LARGE, "a link's residues of more than %llu partition values",
         kMaxLinkResidueMapValues},
    };
    static_assert(kMaxCodebookEntries == 131072, "the line names the limit");
    if (verdict.m_verdict == eCodebookVerdict::BOUNDED) return true;
    // A setup header the decoder itself refuses goes without a word.
    for (const S_Refusal& refusal : refusals) {
        if (refusal.m_verdict != verdict.m_verdict) continue;
        char reason[128];
        std::snprintf(reason, sizeof(reason), refusal.m_format, static_cast<unsigned long long>(refusal.m_number));
        DebugPrint("FAILED opening %s: %s\n", file_name, reason);
    }
    return false;
}

}  // namespace Orvin::Resource::SoundManager
