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

enum class eCodebookVerdict {
    BOUNDED,             // every setup header read, inside every limit
    UNREADABLE,          // a setup header that ends or breaks inside its codebooks
    CODEBOOK_TOO_LARGE,  // one codebook of more than kMaxCodebookEntries
    TOO_MANY_ENTRIES,    // more than kMaxStreamCodebookEntries in all
    TOO_MANY_VALUES,     // more than kMaxStreamCodebookValues in all
    TOO_MANY_STREAMS,    // more streams begin at once than can be followed through their headers
};

struct S_CodebookVerdict {
    eCodebookVerdict m_verdict = eCodebookVerdict::BOUNDED;
    std::uint64_t m_amount = 0;  // what went over its limit: entries, values or streams
};

// Reads the codebooks of every Vorbis setup header of the Ogg file in memory, as
// the decoder would find them, and stops at the first that goes over a limit.
S_CodebookVerdict CheckVorbisCodebooks(const std::uint8_t* data, std::size_t size);

// Whether the decoder may be given the file; when not, says why on the debug
// output, naming the file (nothing for a setup header the decoder itself refuses).
bool MayDecoderBuildCodebooks(const std::uint8_t* data, std::size_t size, const char* file_name);

}  // namespace Orvin::Resource::SoundManager
