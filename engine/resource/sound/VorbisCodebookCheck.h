#pragma once

#include <cstddef>
#include <cstdint>

namespace Orvin::Resource::SoundManager {

// A Vorbis setup header declares each codebook's entries in 24 bits, and can
// declare a codebook of millions of entries in a few bytes. The decoder builds
// every codebook at its first read, on the stack as well as on the heap: one of
// about a million entries overflows an 8 MB stack, and a few hundred of half a
// million take seconds and gigabytes. Streams from encoders keep far inside these
// limits (the largest codebook of libvorbis at any quality, rate or channel count
// has 6,561 entries, its largest setup 19,413 entries and 85,928 lookup values in
// all), and a codebook at the first limit leaves the decoder well inside a thread's
// stack.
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
