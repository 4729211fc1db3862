/*
 * Checks C_PlainFile, which opens a named file in a stdio mode or reads it whole into a buffer it
 * owns. The buffer comes from the memory pool the fixture sets up, so counting used pool blocks
 * shows when it is taken and given back. Where a file ends before its reported size, the same file
 * also goes through C_FileReader, to pin down how the two differ.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/file/FileReader.h"
#include "engine/file/PlainFile.h"
#include "support/PoolTempFolderFixture.h"
#include "tools/common/FileWrite.h"

using Orvin::File::C_PlainFile;
using Orvin::File::S_PlainFileData;

namespace {

class PlainFileTest : public PoolTempFolderFixture {
protected:
    // Meaningful only against a count taken earlier in the same test, as other blocks may be in
    // use already.
    std::size_t UsedSmallBlocks() const { return m_pool->GetClass(0)->CountUsedBlocks(); }
};

TEST_F(PlainFileTest, WritesThenReadsBackByteForByte) {
    // Line ends, 0x1A, zero and 0xFF are bytes that a text mode or a C string function could
    // change or stop at.
    const unsigned char bytes[] = {'a', '\r', '\n', 0x1A, 0, 0xFF};
    {
        // The inner scope destroys the writer before the file is read; until it is closed, the six
        // bytes may still sit in the stdio buffer.
        C_PlainFile file("record");
        ASSERT_TRUE(file.Open("wb"));
        ASSERT_EQ(std::fwrite(bytes, 1, sizeof(bytes), file.GetFile()), sizeof(bytes));
    }
    C_PlainFile file("record");
    const S_PlainFileData data = file.ReadAll();
    ASSERT_NE(data.m_data, nullptr);
    EXPECT_EQ(std::string(data.m_data, data.m_data + data.m_size), std::string(bytes, bytes + sizeof(bytes)));
}

TEST_F(PlainFileTest, EmptyMissingAndFolder) {
    ASSERT_TRUE(DataKit::WriteWholeFile("empty", {}));
    std::filesystem::create_directories("config");
    struct Case {
        const char* name;
        // Whether a buffer is expected; the size is 0 in all three cases and cannot tell them
        // apart.
        bool data;
    } cases[] = {{"empty", true}, {"missing", false}, {"config", false}};
    for (const Case& c : cases) {
        C_PlainFile file(c.name);
        const S_PlainFileData data = file.ReadAll();
        EXPECT_EQ(data.m_data != nullptr, c.data) << c.name;
        EXPECT_EQ(data.m_size, 0u) << c.name;
    }
    C_PlainFile folder("config");
    EXPECT_FALSE(folder.Open("rb"));
    EXPECT_FALSE(folder.Open("wb"));
}

TEST_F(PlainFileTest, OpeningAgainGivesBackTheBuffer) {
    ASSERT_TRUE(DataKit::WriteWholeFile("config", DataKit::Bytes(10, 7)));
    const std::size_t before = UsedSmallBlocks();
    C_PlainFile file("config");
    EXPECT_EQ(file.ReadAll().m_size, 10u);
    EXPECT_EQ(UsedSmallBlocks(), before + 1);
    EXPECT_EQ(file.ReadAll().m_size, 10u);
    // The second read replaces the first buffer: still one block more than before, not two.
    EXPECT_EQ(UsedSmallBlocks(), before + 1);
    EXPECT_TRUE(file.Open("rb"));
    EXPECT_EQ(UsedSmallBlocks(), before);
    file.Close();
    EXPECT_EQ(file.GetFile(), nullptr);
}

// A kernel attribute file reports a size of a page but gives only its short
// text: a read that ends before the size measured at the open, as a file cut
// meanwhile would.
std::string FindFileThatEndsBeforeItsSize() {
    for (const char* path : {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/power/state", "/sys/kernel/profiling",
                             "/sys/devices/system/cpu/online"}) {
        std::error_code error;
        // The overload with an error code does not throw, so a path this machine lacks is simply
        // skipped.
        const auto size = std::filesystem::file_size(path, error);
        if (error) continue;
        std::ifstream in(path, std::ios::binary);
        // Reads to the real end whatever the reported size. A file of 4096 reported bytes that
        // yields 30 is chosen; one that yields none is passed over, as it would leave nothing to
        // compare.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!text.empty() && text.size() < size) return path;
    }
    return {};
}

TEST_F(PlainFileTest, AReadCutShortGivesWhatItReadAndSaysSoWhileTheWholeFileReaderRefusesIt) {
    const std::string path = FindFileThatEndsBeforeItsSize();
    if (path.empty()) GTEST_SKIP() << "no file here ends before its reported size";
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    C_PlainFile file(path.c_str());
    const S_PlainFileData data = file.ReadAll();
    ASSERT_NE(data.m_data, nullptr);
    EXPECT_TRUE(data.m_cut_short);
    EXPECT_EQ(std::string(data.m_data, data.m_data + data.m_size), text);

    Orvin::File::C_FileReader reader;
    reader.Open(path.c_str());
    // The same short read gives no data at all here, where C_PlainFile returned the part it got
    // and set m_cut_short.
    EXPECT_EQ(reader.ReadAll().m_data, nullptr);

    // A whole file is not cut short, an empty one neither.
    ASSERT_TRUE(DataKit::WriteWholeFile("config", DataKit::Bytes(48, 1)));
    ASSERT_TRUE(DataKit::WriteWholeFile("empty", {}));
    for (const char* name : {"config", "empty"}) {
        C_PlainFile whole(name);
        EXPECT_FALSE(whole.ReadAll().m_cut_short) << name;
    }
}

TEST_F(PlainFileTest, ALongNameIsCutToItsField) {
    const std::string name(400, 'n');
    C_PlainFile file(name.c_str());
    // Of 400 characters the first 255 stay. No file is needed, since only the stored name is
    // looked at.
    EXPECT_EQ(std::string(file.GetFileName()), name.substr(0, 255));
}

}  // namespace
