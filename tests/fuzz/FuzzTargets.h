#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One entry per loader: takes any bytes as the loader's whole file and runs
// them through it as the game would. Shared by the libFuzzer programs and by the
// replay of every input that once failed (tests/fuzz/regressions/<name>/).
namespace Fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

struct S_Target {
    const char* m_name;  // also the folder of its kept inputs
    Entry m_entry;
};

int PackIndexAndReader(const std::uint8_t* data, std::size_t size);
int PngTexture(const std::uint8_t* data, std::size_t size);
int StaticModel(const std::uint8_t* data, std::size_t size);
int AnimationData(const std::uint8_t* data, std::size_t size);
int WaveSound(const std::uint8_t* data, std::size_t size);
// The first byte's lowest bit chooses how the rest is loaded: 0 as it is, 1 with
// every page's checksum set right, so that a fuzzer's change inside a page
// still reaches the decoder.
int OggStream(const std::uint8_t* data, std::size_t size);
// The file as the Ogg entry takes it, loaded as it is or with checksums set right.
std::vector<std::uint8_t> OggEntryInput(const std::vector<std::uint8_t>& file, bool set_checksums);
int InputConfig(const std::uint8_t* data, std::size_t size);
int RankingRecord(const std::uint8_t* data, std::size_t size);

constexpr S_Target kTargets[] = {
    {"pack", &PackIndexAndReader}, {"png", &PngTexture},  {"smdl", &StaticModel},
    {"ssdata", &AnimationData},    {"wav", &WaveSound},   {"ogg", &OggStream},
    {"config", &InputConfig},      {"record", &RankingRecord},
};

// The game reads only the pack entries it names; the pack's fuzz entry reads
// every one the index holds, and each may span the whole file: thousands of them
// would read gigabytes from a file of a few megabytes. Every entry is looked up
// and opened, and read whole only while what the input has read stays within
// this. An entry lies inside its pack, so of any pack smaller than this the
// first entry is read whole.
constexpr std::uint64_t kPackReadBudget = std::uint64_t{64} << 20;

struct S_PackReading {
    std::size_t m_indexed = 0;  // entries in the index
    std::size_t m_read = 0;     // entries read whole
    std::uint64_t m_bytes = 0;  // bytes of them
};

// What the pack entry does with the bytes, and what it read.
S_PackReading ReadPackAsTheEntryDoes(const std::uint8_t* data, std::size_t size);

// Null for an unknown name.
Entry FindTarget(const char* name);

// What every entry needs, made once per process: a scratch working folder of its
// own (the loaders read files by name), the general pool.
void PrepareProcess();
// Writes the bytes as the file name in the scratch folder.
void WriteInput(const char* file_name, const std::uint8_t* data, std::size_t size);

// The bytes with the checksum of every whole PNG chunk set right: the decoder
// refuses a critical chunk whose checksum is wrong, so without this nearly every
// change a fuzzer makes inside a chunk would stop there. The chunks are walked by
// the lengths they give; the walk stops at the first one that does not fit in
// the bytes, which is left as it is, and so is everything after it.
std::vector<std::uint8_t> WithPngChunkChecksums(const std::uint8_t* data, std::size_t size);

}  // namespace Fuzz
