#pragma once

#include <cstddef>
#include <cstdint>

namespace Orvin::Resource::SoundManager {

// A Vorbis setup header declares each codebook's entries in 24 bits, and can
// declare a codebook of millions of entries in a few bytes. The decoder builds
// every codebook at its first read, partly on the stack (12 bytes an entry used):
// one of about a million entries overflows an 8 MB stack, and a few hundred of
// half a million take seconds and gigabytes. Streams from encoders keep far inside
// these limits: the game's own music has codebooks of at most 6,561 entries and
// 11,241 in all, and libvorbis at any quality, rate or channel count writes at most
// 6,561 entries a codebook, 19,413 and 85,928 lookup values a setup. A codebook at
// the first limit takes about 1.5 MB of the decoding thread's stack.
constexpr std::uint32_t kMaxCodebookEntries = 131072;
// Of every codebook of every setup header in one file: a chained file's links are
// all read when it opens.
constexpr std::uint64_t kMaxStreamCodebookEntries = 1048576;
// Entries times dimensions of every codebook with a lookup: the decoder spreads
// each such codebook into a table of that many floats.
constexpr std::uint64_t kMaxStreamCodebookValues = 4194304;
// Of the codebooks of one setup header after the file's first. The first link's
// codebooks are built as the file loads; a later link's on the audio thread, in
// the refill that crosses into it (the decoder keeps them after, for every link).
// Within the limits above that refill took 50-100 ms, against 0.02-0.05 ms for one
// that only decodes and 0.5-2 ms for crossing into an encoder's second link. At
// these it takes 2-4 ms, however the entries and values are shared among the
// codebooks (3.5-5 ms with the residue maps below at their bound as well); a
// bound below 19,413 entries would refuse encoders' own chains.
constexpr std::uint64_t kMaxLaterLinkCodebookEntries = 32768;
constexpr std::uint64_t kMaxLaterLinkCodebookValues = 262144;
// Of the maps the decoder builds for the residues of one setup header: each
// residue a row for every way of reading its partitions off its group codebook
// (up to that codebook's entries), of the codebook's dimensions. Unlike the
// codebooks these are built again each time the audio crosses into the link, a
// loop back into the first link too, and freed as it leaves: 64 residues of one
// codebook of 32,768 entries cost 120-190 ms at every crossing, and a first link
// at the codebook limits 0.9 s and 700 MB as it loads. Encoders write at most 400
// values; at this bound a crossing takes 0.1-0.7 ms.
constexpr std::uint64_t kMaxLinkResidueMapValues = 16384;
// Vorbis streams begun in one file. The decoder keeps every link's headers for as
// long as it is open, and a setup of a few bytes can ask for hundreds of kilobytes
// of floors and residues; an encoder writes one link, a chained file a few.
constexpr std::uint32_t kMaxLinks = 32;
// Bytes of every setup header in one file: libvorbis writes at most 11 KB a setup
// (six channels at quality 10).
constexpr std::uint64_t kMaxSetupBytes = 1048576;
// Pages of streams that are not Vorbis, which the decoder searches through to
// find its own and an encoder does not write at all.
constexpr std::uint32_t kMaxOtherStreamPages = 256;
// Bytes that damaged pages claim, beyond the file's own size. The library checks
// the sum of every capture pattern's page before it looks past it; in a file of
// nothing but damaged pages each is summed once, but a capture pattern every few
// bytes, each claiming 64 KB, would be summed tens of thousands of times over.
constexpr std::uint64_t kDamagedBytesAllowance = 1048576;
// Pages of Vorbis streams on which no packet ends. Each costs the decoder a page
// read and gives nothing; pages of nothing at all after a sample of audio would
// cost every refill a pass over them. An encoder writes one only inside a packet
// of more than 64 KB, a comment holding a picture: 1024 of them hold 64 MB.
constexpr std::uint32_t kMaxPagesEndingNoPacket = 1024;
// Packets after a Vorbis stream's headers that the decoder takes for no audio at
// all (not audio, of a mode the setup has not, or a long block cut before its
// window flags) and reads past in the same refill. An encoder writes none; a
// chained link under its predecessor's serial brings its three headers.
constexpr std::uint32_t kMaxPacketsWithoutAudio = 1024;
// Pages that end a Vorbis stream. The decoder cuts the last packet of each such
// page back to the samples its position says, which may be none, and reads on
// past it; an encoder ends each link once, and a file has at most kMaxLinks.
constexpr std::uint32_t kMaxStreamEnds = 256;

enum class eCodebookVerdict {
    BOUNDED,             // every setup header read, inside every limit
    UNREADABLE,          // a setup header that ends or breaks inside its codebooks
    CODEBOOK_TOO_LARGE,  // one codebook of more than kMaxCodebookEntries
    TOO_MANY_ENTRIES,    // more than kMaxStreamCodebookEntries in all
    TOO_MANY_VALUES,     // more than kMaxStreamCodebookValues in all
    TOO_MANY_STREAMS,    // more streams begin at once than can be followed through their headers
    HIDDEN_PAGE,         // a page whose checksum holds begins inside the body of another
    TOO_MUCH_DAMAGE,     // damaged pages claim more than the file and kDamagedBytesAllowance
    TOO_MANY_LINKS,      // more than kMaxLinks Vorbis streams begin
    SETUP_TOO_LARGE,     // setup headers of more than kMaxSetupBytes in all
    TOO_MANY_OTHER_PAGES,  // more than kMaxOtherStreamPages pages of streams that are not Vorbis
    TOO_MANY_PAGES_ENDING_NO_PACKET,  // more than kMaxPagesEndingNoPacket
    TOO_MANY_PACKETS_WITHOUT_AUDIO,   // more than kMaxPacketsWithoutAudio
    TOO_MANY_STREAM_ENDS,             // more than kMaxStreamEnds
    LATER_LINK_TOO_MANY_ENTRIES,      // a setup after the first of more than kMaxLaterLinkCodebookEntries
    LATER_LINK_TOO_MANY_VALUES,       // a setup after the first of more than kMaxLaterLinkCodebookValues
    RESIDUE_MAPS_TOO_LARGE,           // a setup whose residues map more than kMaxLinkResidueMapValues
};

struct S_CodebookVerdict {
    eCodebookVerdict m_verdict = eCodebookVerdict::BOUNDED;
    std::uint64_t m_amount = 0;  // what went over its limit: entries, values, streams, links, bytes or pages
    // Diagnostic: the packets after the headers found to give no audio, up to the verdict.
    std::uint32_t m_packets_without_audio = 0;
    // The bytes of the file the decoder reads past for no audio: all but the
    // Vorbis pages on which a packet ends (and that do not end a stream), and
    // the packets on them taken for no audio. Encoder output has a page or so
    // of them a link.
    std::uint64_t m_bytes_without_audio = 0;
};

// Frames the Ogg file in memory as the library the decoder reads it with does,
// and reads the codebooks of every Vorbis setup header there, stopping at the
// first that goes over a limit. The decoder bisects the file when it opens and
// seeks, and starts framing anywhere; so every page whose checksum holds is read,
// wherever it lies, and a file where one begins inside the body of another is
// refused. Any framing then finds whole pages of the same sequence, in its order,
// and every way the decoder can take a stream's headers from them is read here.
// Past its headers each stream is followed as the decoder plays it, counting what
// costs a refill reading and gives no audio: pages that end no packet, packets
// taken for no audio, pages that end the stream.
S_CodebookVerdict CheckVorbisCodebooks(const std::uint8_t* data, std::size_t size);

// Whether the decoder may be given the file; when not, says why on the debug
// output, naming the file (nothing for a setup header the decoder itself refuses).
// `bytes_without_audio`, when given, takes the verdict's m_bytes_without_audio.
bool MayDecoderBuildCodebooks(const std::uint8_t* data, std::size_t size, const char* file_name,
                              std::uint64_t* bytes_without_audio = nullptr);

}  // namespace Orvin::Resource::SoundManager
