// The loaders of the engine's own file formats: packs, models, animation data.
#include "engine/file/FileReader.h"
#include "engine/file/ResourcePack.h"
#include "engine/resource/model/StaticModelData.h"
#include "engine/spritestudio/SSData.h"
#include "fuzz/FuzzTargets.h"

namespace Fuzz {

namespace {

// Reads every byte, so a buffer shorter than it claims shows.
std::uint32_t Sum(const std::uint8_t* data, std::uint32_t size) {
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < size; ++i) sum += data[i];
    return sum;
}

}  // namespace

// Writes the input out as a pack, indexes it and reads the entries that fit the budget. The index
// is emptied before and after, so that no run sees another's entries.
S_PackReading ReadPackAsTheEntryDoes(const std::uint8_t* data, std::size_t size) {
    PrepareProcess();
    WriteInput("fuzz.ovpak", data, size);
    Orvin::File::g_pack_index.clear();
    Orvin::File::ReadPackIndex("fuzz.ovpak");
    const auto index = Orvin::File::g_pack_index;
    S_PackReading reading;
    reading.m_indexed = index.size();
    // Volatile, so that the compiler cannot drop the sums and with them the reads of the bytes.
    volatile std::uint32_t sink = 0;
    for (const auto& entry : index) {
        Orvin::File::C_FileReader reader;
        reader.Open(entry.first.c_str());
        // An entry larger than what is left of the budget is opened but not read, and smaller ones
        // after it still get their turn. The subtraction cannot wrap while a read returns no more
        // than the indexed size.
        if (entry.second.m_size > kPackReadBudget - reading.m_bytes) continue;
        const Orvin::File::S_FileData file = reader.ReadAll();
        if (file.m_data == nullptr) continue;
        sink = sink + Sum(static_cast<const std::uint8_t*>(file.m_data), file.m_size);
        reading.m_bytes += file.m_size;
        ++reading.m_read;
    }
    Orvin::File::g_pack_index.clear();
    return reading;
}

int PackIndexAndReader(const std::uint8_t* data, std::size_t size) {
    ReadPackAsTheEntryDoes(data, size);
    return 0;
}

int StaticModel(const std::uint8_t* data, std::size_t size) {
    PrepareProcess();
    // The result is dropped: only a crash or a sanitizer's report counts, and refusing the input
    // is fine.
    Orvin::Model::Custom::ParseStaticModelData(data, size);
    return 0;
}

int AnimationData(const std::uint8_t* data, std::size_t size) {
    PrepareProcess();
    Orvin::SpriteStudio::ReadSSData(data, size);
    return 0;
}

}  // namespace Fuzz
