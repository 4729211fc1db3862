#pragma once

#include <cstdint>

#include "tools/common/FileWrite.h"

namespace DataKit {

// The shape of each codebook of a stream made by MakeOggWithCodebooks.
struct S_CodebookShape {
    std::uint32_t m_entries = 1;     // code lengths stored "ordered"
    std::uint16_t m_dimensions = 1;
    bool m_lookup = false;           // a lookup of type 1 with one-bit values
};

// A mono stream whose setup header holds `count` codebooks of that shape and
// otherwise the least a decoder takes (one floor of type 1 without partitions, one
// residue, mapping and mode), followed by a few silent audio packets. Such a setup
// costs a few bytes however many entries its codebooks declare, which is what a
// decoder has to be guarded against. With `copies` (at most 64) floors, residues,
// mappings and modes, each the same, the setup asks for more memory still. With
// `long_blocks`, every mode is one of long blocks of 2048 samples.
Bytes MakeOggWithCodebooks(int count, const S_CodebookShape& shape, int copies = 1, bool long_blocks = false);

}  // namespace DataKit
