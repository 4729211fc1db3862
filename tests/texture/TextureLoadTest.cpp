/*
 * Loads textures by name from PNG files that the tests first write into a temporary working
 * folder. A good file must give a handle with the image's size, a view and the full unit square as
 * coordinates. An unreadable one must still give a handle, but an empty one, so a caller tells
 * failure by the zero size or null view and not by a null handle.
 */
#include <gtest/gtest.h>

#include <string>

#include "TextureTestSupport.h"
#include "engine/resource/texture/TextureHandle.h"
#include "support/DeviceFixture.h"
#include "support/TempFolder.h"

using namespace Orvin::Resource::TextureManager;
using DataKit::ePngColour;
using TextureTest::Bytes;

namespace {

// The engine's device, loading from a fresh working folder.
class TextureLoadTest : public DeviceFixture {
protected:
    C_TempWorkingFolder m_folder;
};

// The corners run top left, top right, bottom left, bottom right. 0 and 1 are exact as floats, so
// plain equality is enough.
void ExpectFullSquare(const TextureHandlePtr& texture) {
    const float expected[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(texture->GetUV(i).m_x, expected[i][0]) << i;
        EXPECT_EQ(texture->GetUV(i).m_y, expected[i][1]) << i;
    }
}

}  // namespace

TEST_F(TextureLoadTest, LoadsThePngOfTheName) {
    const Bytes png = TextureTest::EncodePng(ePngColour::Rgba, 8, 4, 2, Bytes(32, 77));
    ASSERT_TRUE(DataKit::WriteWholeFile("data/graph/sheet.png", png));
    // The name goes in without its extension: LoadTexture finds sheet.png from "sheet", whereas
    // LoadTextureFile below is given the whole file name.
    const TextureHandlePtr texture = LoadTexture("data/graph/sheet");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetWidth(), 4);
    EXPECT_EQ(texture->GetHeight(), 2);
    EXPECT_NE(texture->GetShaderResourceView(), nullptr);
    ExpectFullSquare(texture);
    // The right half of the 4 × 2 image. A region shares its parent's view instead of getting a
    // texture of its own.
    const TextureHandlePtr region = CreateSubTexture(2, 0, 2, 2, texture);
    EXPECT_EQ(region->GetShaderResourceView(), texture->GetShaderResourceView());

    // A path far longer than 255 characters loads the same.
    std::string folder = "data";
    while (folder.size() < 300) folder += "/a_rather_long_folder_name";
    // The folder is now 4 + 12 × 26 = 316 characters long. Its single parts stay short, so only
    // the length of the whole path is put to the test.
    ASSERT_TRUE(DataKit::WriteWholeFile(folder + "/sheet.png", png));
    const TextureHandlePtr deep = LoadTexture((folder + "/sheet").c_str());
    EXPECT_EQ(deep->GetWidth(), 4);
    EXPECT_NE(deep->GetShaderResourceView(), nullptr);
}

TEST_F(TextureLoadTest, UnreadableFilesGiveAnEmptyHandle) {
    const Bytes png = TextureTest::EncodePng(ePngColour::Rgba, 8, 4, 4, Bytes(64, 1));
    ASSERT_TRUE(DataKit::WriteWholeFile("empty.png", {}));
    ASSERT_TRUE(DataKit::WriteWholeFile("truncated.png", Bytes(png.begin(), png.begin() + png.size() / 2)));
    ASSERT_TRUE(DataKit::WriteWholeFile("text.png", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}));
    // No file, a file of no bytes, a PNG cut in half, and bytes that are no PNG.
    for (const char* name : {"missing", "empty", "truncated", "text"}) {
        const TextureHandlePtr texture = LoadTexture(name);
        ASSERT_TRUE(texture) << name;
        EXPECT_EQ(texture->GetWidth(), 0) << name;
        EXPECT_EQ(texture->GetHeight(), 0) << name;
        EXPECT_EQ(texture->GetShaderResourceView(), nullptr) << name;
        ExpectFullSquare(texture);
        Platform::Gpu::C_GpuShaderResourceView* view = nullptr;
        // The lower-level loader reports the same failures by returning false, with the view left
        // null.
        EXPECT_FALSE(LoadTextureFile((std::string(name) + ".png").c_str(), &view)) << name;
        EXPECT_EQ(view, nullptr);
    }
}
