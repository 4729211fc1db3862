#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/file/FileReader.h"
#include "engine/file/ResourcePack.h"
#include "engine/memory/GeneralMemoryPool.h"
#include "support/DeviceFixture.h"

// The game's data as the built working folder holds it: its packs indexed, as
// engine start-up does, for the length of one test.
namespace PackedData {

inline void IndexWorkingFolder() {
    Orvin::File::g_pack_index.clear();
    Orvin::File::ScanResourcePacks();
}

inline void ForgetPacks() { Orvin::File::g_pack_index.clear(); }

// The bytes of a path as the engine reads it (packs first).
inline std::vector<std::uint8_t> Read(const char* path) {
    Orvin::File::C_FileReader reader;
    reader.Open(path);
    const Orvin::File::S_FileData data = reader.ReadAll();
    return std::vector<std::uint8_t>(data.m_data, data.m_data + data.m_size);
}

}  // namespace PackedData

// A live pool and the indexed packs.
class PackedDataFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Orvin::Memory::g_general_memory_pool = new Orvin::Memory::C_GeneralMemoryPool();
        PackedData::IndexWorkingFolder();
    }
    void TearDown() override {
        PackedData::ForgetPacks();
        Orvin::Memory::g_general_memory_pool->Release();
        Orvin::Memory::g_general_memory_pool = nullptr;
    }
};

// The device as engine start-up leaves it, and the indexed packs: for the data
// that becomes textures.
class PackedDrawDataFixture : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        PackedData::IndexWorkingFolder();
    }
    void TearDown() override {
        PackedData::ForgetPacks();
        DeviceFixture::TearDown();
    }
};
