#include <string>

#include "engine/file/PlainFile.h"
#include "support/PoolTempFolderFixture.h"
#include "tools/common/FileWrite.h"

using Orvin::File::C_PlainFile;
using Orvin::File::S_PlainFileData;

namespace {

class PlainFileTest : public PoolTempFolderFixture {
protected:
    std::size_t UsedSmallBlocks() const { return m_pool->GetClass(0)->CountUsedBlocks(); }
};

TEST_F(PlainFileTest, WritesThenReadsBackByteForByte) {
    const unsigned char bytes[] = {'a', '\r', '\n', 0x1A, 0, 0xFF};
    {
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
    EXPECT_EQ(UsedSmallBlocks(), before + 1);
    EXPECT_TRUE(file.Open("rb"));
    EXPECT_EQ(UsedSmallBlocks(), before);
    file.Close();
    EXPECT_EQ(file.GetFile(), nullptr);
}

TEST_F(PlainFileTest, ALongNameIsCutToItsField) {
    const std::string name(400, 'n');
    C_PlainFile file(name.c_str());
    EXPECT_EQ(std::string(file.GetFileName()), name.substr(0, 255));
}

}  // namespace
