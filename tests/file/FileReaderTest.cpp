/*
 * Checks how C_FileReader gives out the content of loose files, either in a buffer the reader
 * keeps or in one the caller allocates and frees. Each test starts in a fresh working folder with
 * an empty pack index, so its relative names refer to what the test itself wrote there. A reader
 * is opened on a name and then read; the tests judge success by the data pointer, not by the call
 * that opens.
 */
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "PackIndexFixture.h"
#include "engine/file/FileReader.h"
#include "engine/file/ResourcePack.h"
#include "tools/common/FileWrite.h"

using Orvin::File::C_FileReader;
using Orvin::File::S_FileData;

namespace {

class FileReaderTest : public PackIndexFixture {};

std::string AsText(const S_FileData& data) {
    return std::string(reinterpret_cast<const char*>(data.m_data), data.m_size);
}

TEST_F(FileReaderTest, ReadsALooseFileWholeAndKeepsTheBuffer) {
    ASSERT_TRUE(DataKit::WriteWholeFile("data/a.txt", {'h', 'e', 'l', 'l', 'o', 0, '!'}));
    C_FileReader reader;
    reader.Open("data/a.txt");
    const S_FileData first = reader.ReadAll();
    ASSERT_NE(first.m_data, nullptr);
    // The explicit length of 7 keeps the zero byte and the '!' after it; built from the bare
    // literal, the string would stop at "hello".
    EXPECT_EQ(AsText(first), std::string("hello\0!", 7));
    // No deleter means the buffer stays the reader's, which is why the second read may return the
    // same pointer.
    EXPECT_FALSE(first.m_deleter);
    const S_FileData second = reader.ReadAll();
    EXPECT_EQ(second.m_data, first.m_data);
    EXPECT_EQ(second.m_size, 7u);
}

TEST_F(FileReaderTest, ReadAllWithHandsTheBufferToTheCaller) {
    ASSERT_TRUE(DataKit::WriteWholeFile("b.bin", {1, 2, 3}));
    int allocations = 0;
    int frees = 0;
    C_FileReader reader;
    reader.Open("b.bin");
    // Two reads on one open: each must ask for a new block, since the first is already freed when
    // the second starts.
    for (int i = 0; i < 2; ++i) {
        S_FileData data = reader.ReadAllWith(
            [&](std::size_t size, std::size_t count) {
                ++allocations;
                EXPECT_EQ(size, 3u);
                EXPECT_EQ(count, 1u);
                return std::calloc(size, count);
            },
            [&](void* p) {
                ++frees;
                std::free(p);
            });
        ASSERT_NE(data.m_data, nullptr);
        EXPECT_EQ(data.m_size, 3u);
        EXPECT_EQ(data.m_data[2], 3);
        ASSERT_TRUE(data.m_deleter);
        data.m_deleter(data.m_data);
    }
    reader.Close();
    EXPECT_EQ(allocations, 2);
    EXPECT_EQ(frees, 2);
}

TEST_F(FileReaderTest, WhatCannotBeReadGivesNoData) {
    // On Linux fopen can open a folder for reading, so a successful open does not yet prove there
    // is a file to read.
    std::filesystem::create_directories("folder.png");
    struct Case {
        const char* path;
    } cases[] = {{"missing.png"}, {"folder.png"}, {""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        C_FileReader reader;
        reader.Open(c.path);
        const S_FileData data = reader.ReadAll();
        EXPECT_EQ(data.m_data, nullptr);
        EXPECT_EQ(data.m_size, 0u);
        bool allocated = false;
        const S_FileData with = reader.ReadAllWith(
            [&](std::size_t size, std::size_t) {
                allocated = true;
                return std::malloc(size);
            },
            std::free);
        EXPECT_EQ(with.m_data, nullptr);
        // A block allocated here would leak, as the caller gets null data and has nothing to free.
        EXPECT_FALSE(allocated);
    }
}

TEST_F(FileReaderTest, AnEmptyFileIsAnEmptyBufferNotNoData) {
    ASSERT_TRUE(DataKit::WriteWholeFile("empty.lua", {}));
    C_FileReader reader;
    reader.Open("empty.lua");
    const S_FileData data = reader.ReadAll();
    // Size 0 is also what a missing file gives, so only the pointer tells the two apart.
    EXPECT_NE(data.m_data, nullptr);
    EXPECT_EQ(data.m_size, 0u);
}

TEST_F(FileReaderTest, ReopeningReadsTheNewFile) {
    ASSERT_TRUE(DataKit::WriteWholeFile("one", {'1'}));
    ASSERT_TRUE(DataKit::WriteWholeFile("two", {'2', '2'}));
    C_FileReader reader;
    reader.Open("one");
    EXPECT_EQ(AsText(reader.ReadAll()), "1");
    // There is no Close in between: the second open must drop the content kept from the first, or
    // "1" would come back again.
    reader.Open("two");
    EXPECT_EQ(AsText(reader.ReadAll()), "22");
    reader.Close();
    reader.Close();  // closing a closed reader does nothing
    EXPECT_EQ(reader.ReadAll().m_data, nullptr);
}

}  // namespace
