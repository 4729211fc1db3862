/*
 * Builds small RIFF images in memory and checks how C_RiffReader walks them. A walk enters the
 * RIFF form, searches inside that parent for a child by its four-character code, reads it, and
 * ascends before looking for the next. The reader keeps a position between these calls, so their
 * order decides what can still be found.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/riff/RiffReader.h"
#include "tools/common/FileWrite.h"

using Platform::Riff::C_RiffReader;
using Platform::Riff::MakeFourCC;
using Platform::Riff::S_Chunk;

namespace {

const std::uint32_t kWave = MakeFourCC('W', 'A', 'V', 'E');
const std::uint32_t kFmt = MakeFourCC('f', 'm', 't', ' ');
const std::uint32_t kData = MakeFourCC('d', 'a', 't', 'a');

// The declared size is written as given, not checked against the body, and no pad byte is added:
// an odd-sized chunk needs its pad inside body.
void AppendChunk(DataKit::Bytes& out, const char* id, std::uint32_t declared, const std::string& body) {
    DataKit::AppendBytes(out, id, 4);
    DataKit::AppendU32(out, declared);
    DataKit::AppendBytes(out, body.data(), body.size());
}

// The size field counts the form and the children but not the eight bytes before the form: 14
// bytes of children give 18 in a 26-byte file. extra_declared raises that number without adding
// bytes.
DataKit::Bytes Riff(const char* form, const DataKit::Bytes& children, std::uint32_t extra_declared = 0) {
    DataKit::Bytes out;
    DataKit::AppendBytes(out, "RIFF", 4);
    DataKit::AppendU32(out, static_cast<std::uint32_t>(4 + children.size()) + extra_declared);
    DataKit::AppendBytes(out, form, 4);
    DataKit::AppendBytes(out, children.data(), children.size());
    return out;
}

}  // namespace

TEST(RiffReader, ChildChunksAreFoundInOrderPastOddSizedPaddedChunks) {
    DataKit::Bytes children;
    AppendChunk(children, "junk", 3, std::string("abc") + '\0');  // odd size, one pad byte
    AppendChunk(children, "fmt ", 4, "FMT!");
    AppendChunk(children, "data", 2, "xy");
    const DataKit::Bytes file = Riff("WAVE", children);

    C_RiffReader reader(file.data(), static_cast<std::uint32_t>(file.size()));
    S_Chunk wave, fmt, data;
    ASSERT_TRUE(reader.DescendRiff(kWave, &wave));
    ASSERT_TRUE(reader.DescendChunk(kFmt, wave, &fmt));
    char text[8] = {};
    EXPECT_EQ(reader.Read(fmt, text, 8), 4u);  // a read stops at the chunk's end
    EXPECT_STREQ(text, "FMT!");
    reader.Ascend(fmt);
    ASSERT_TRUE(reader.DescendChunk(kData, wave, &data));
    EXPECT_EQ(data.m_size, 2u);

    // A chunk before the position is not found again: the search goes forward only.
    reader.Ascend(data);
    EXPECT_FALSE(reader.DescendChunk(kFmt, wave, &fmt));
}

TEST(RiffReader, ChunksAreClampedToTheirParentAndToTheBytesPresent) {
    struct Case {
        const char* name;
        std::uint32_t data_declared;
        std::uint32_t riff_extra;  // the RIFF chunk claims this many bytes more than there are
        std::uint32_t trailing;    // bytes after the RIFF chunk
        std::uint32_t expected_size;
    };
    // In the second row 4 + 8 + 1000 equals the RIFF size of 18 + 994, so the parent has room and
    // the end of the file sets the limit. In the third the trailing bytes are present, so a clamp
    // to the file alone would give 16.
    const Case cases[] = {
        {"exact", 6, 0, 0, 6},
        {"data larger than the file", 1000, 994, 0, 6},
        {"data larger than its parent", 1000, 0, 10, 6},
    };
    for (const Case& c : cases) {
        DataKit::Bytes children;
        AppendChunk(children, "data", c.data_declared, "abcdef");
        DataKit::Bytes file = Riff("WAVE", children, c.riff_extra);
        file.resize(file.size() + c.trailing, 'Z');
        C_RiffReader reader(file.data(), static_cast<std::uint32_t>(file.size()));
        S_Chunk wave, data;
        ASSERT_TRUE(reader.DescendRiff(kWave, &wave)) << c.name;
        ASSERT_TRUE(reader.DescendChunk(kData, wave, &data)) << c.name;
        EXPECT_EQ(data.m_size, c.expected_size) << c.name;
        EXPECT_EQ(data.m_declared_size, c.data_declared) << c.name;
        char buffer[2000];
        EXPECT_EQ(reader.Read(data, buffer, sizeof(buffer)), c.expected_size) << c.name;
    }
}

TEST(RiffReader, WaveFormIsRequiredAndTruncatedHeadersAreNotChunks) {
    DataKit::Bytes children;
    AppendChunk(children, "fmt ", 4, "abcd");
    const DataKit::Bytes avi = Riff("AVI ", children);
    const DataKit::Bytes wave = Riff("WAVE", children);
    // The child's id survives but its size field is gone. The form must still open although its
    // size now exceeds the data.
    const DataKit::Bytes truncated(wave.begin(), wave.begin() + 16);  // the "fmt " header is cut short

    S_Chunk riff, fmt;
    C_RiffReader not_wave(avi.data(), static_cast<std::uint32_t>(avi.size()));
    EXPECT_FALSE(not_wave.DescendRiff(kWave, &riff));

    C_RiffReader cut(truncated.data(), static_cast<std::uint32_t>(truncated.size()));
    ASSERT_TRUE(cut.DescendRiff(kWave, &riff));
    EXPECT_FALSE(cut.DescendChunk(kFmt, riff, &fmt));

    // A null pointer must yield no chunk even when the size is not zero.
    C_RiffReader empty(nullptr, 100);
    EXPECT_FALSE(empty.DescendRiff(kWave, &riff));
}
