/*
 * Checks the pack format from both ends: packs are built with the writer, or byte by byte, put
 * into the working folder, indexed and read back through the file reader. Most cases run in the
 * same order: write the files, scan, then look names up or read them. The scan fills one global
 * index that lookups and reads share, so a case that scans or reads an index more than once
 * empties it in between. Broken packs are made by changing or cutting the bytes of a good one, and
 * the start's check is compared with what the reader then serves.
 */
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PackIndexFixture.h"
#include "engine/file/FileReader.h"
#include "engine/file/ResourcePack.h"
#include "tools/common/FileWrite.h"
#include "tools/pack/PackWriter.h"

using DataKit::Bytes;
using DataKit::S_PackInput;
using Orvin::File::C_FileReader;
using Orvin::File::S_FileData;
using Orvin::File::S_PackEntry;

namespace {

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

class ResourcePackTest : public PackIndexFixture {
protected:
    // Returns void because the ASSERT macros leave the function with a plain return. A failure
    // here therefore ends only this helper: the calling test is marked as failed but runs on.
    static void WritePack(const std::string& file, const std::vector<S_PackInput>& entries) {
        Bytes pack;
        ASSERT_TRUE(DataKit::BuildResourcePack(entries, pack));
        ASSERT_TRUE(DataKit::WriteWholeFile(file, pack));
    }

    // Turns a missing file into the text "<no data>", which keeps it apart from an empty entry,
    // whose data pointer is not null and which gives "". The string copies the bytes while the
    // reader is still alive.
    static std::string Read(const char* path) {
        C_FileReader reader;
        reader.Open(path);
        const S_FileData data = reader.ReadAll();
        if (data.m_data == nullptr) return "<no data>";
        return std::string(reinterpret_cast<const char*>(data.m_data), data.m_size);
    }
};

TEST(PackScrambling, FiveBytesAreOneFullAndOnePartialGroup) {
    // Keystream from s = 5: 0x0014A0A5, then 0x14091E05.
    std::uint8_t data[5] = {0x10, 0x20, 0x30, 0x40, 0x50};
    Orvin::File::UnscramblePackData(data, 5);
    // The keystream's words are used low byte first: 0x0014A0A5 gives A5 A0 14 00, so 0x10 ^ 0xA5
    // = 0xB5 and 0x40 ^ 0x00 stays 0x40. The fifth byte takes only the low byte of the next word:
    // 0x50 ^ 0x05 = 0x55.
    const std::uint8_t expected[5] = {0xB5, 0x80, 0x24, 0x40, 0x55};
    EXPECT_EQ(std::memcmp(data, expected, 5), 0);
    // Scrambling is an exclusive or with a stream that depends only on the size, so a second call
    // with the same size restores the bytes.
    Orvin::File::UnscramblePackData(data, 5);
    EXPECT_EQ(data[0], 0x10);
    EXPECT_EQ(data[4], 0x50);
    Orvin::File::UnscramblePackData(data, 0);  // changes nothing
    EXPECT_EQ(data[0], 0x10);
}

TEST(PackScrambling, PackFileNames) {
    struct Case {
        const char* name;
        bool is_pack;
    } cases[] = {
        {"x.ovpak", true},      {".ovpak", true},       {"x.OVPAK", false}, {"x.tar.ovpak", false},
        {"ovpak", false},       {"x.ovpak.bak", false}, {"x.ovpa", false},  {"x.", false},
    };
    // The extension counts from the first dot and its case matters: "x.tar.ovpak" has ".tar.ovpak"
    // and is refused, while ".ovpak" is all extension and passes.
    for (const Case& c : cases) EXPECT_EQ(Orvin::File::IsResourcePackName(c.name), c.is_pack) << c.name;
    const std::string long_extension = "x." + std::string(300, 'a');
    EXPECT_FALSE(Orvin::File::IsResourcePackName(long_extension.c_str()));
}

TEST_F(ResourcePackTest, RoundTripThroughTheWriter) {
    // The entries cover the edges: a path with folders, five bytes that end in a partial
    // scrambling group, no data at all, and a 260-character name that leaves no room for a zero
    // byte in its field.
    const std::vector<S_PackInput> entries = {
        {"data/script/player.lua", TextBytes("player = 1\n")},
        {"five", TextBytes("12345")},
        {"empty", {}},
        {std::string(260, 'n'), TextBytes("a name that fills its field")},
    };
    WritePack("game.ovpak", entries);
    const Orvin::File::S_PackCheck check = Orvin::File::CheckResourcePack("game.ovpak");
    EXPECT_EQ(check.m_fault, Orvin::File::ePackFault::NONE) << "a name that fills its field is a pack's too";
    EXPECT_EQ(check.m_records.size(), entries.size());
    Orvin::File::ScanResourcePacks();
    ASSERT_EQ(Orvin::File::g_pack_index.size(), entries.size());
    for (const S_PackInput& entry : entries) {
        // The 260-character name is cut to 30 so that a failure message stays readable.
        SCOPED_TRACE(entry.m_name.substr(0, 30));
        S_PackEntry found;
        ASSERT_TRUE(Orvin::File::FindInResourcePack(entry.m_name.c_str(), &found));
        EXPECT_STREQ(found.m_pack_file_name, "game.ovpak");
        EXPECT_EQ(found.m_size, entry.m_data.size());

        C_FileReader reader;
        reader.Open(entry.m_name.c_str());
        const S_FileData all = reader.ReadAll();
        ASSERT_NE(all.m_data, nullptr);
        EXPECT_EQ(Bytes(all.m_data, all.m_data + all.m_size), entry.m_data);
        // The same reader is read a second time and must again give the whole entry, not what is
        // left after the first read.
        S_FileData with = reader.ReadAllWith(std::calloc, std::free);
        ASSERT_EQ(with.m_size, entry.m_data.size());
        // For the empty entry a null buffer is accepted, since calloc may return null for zero
        // bytes. The size is therefore asserted first and the bytes are compared only when there
        // is a buffer.
        if (with.m_data != nullptr) {
            EXPECT_EQ(Bytes(with.m_data, with.m_data + with.m_size), entry.m_data);
            // The buffer from ReadAllWith is the caller's to release, through the deleter it
            // carries.
            with.m_deleter(with.m_data);
        }
    }
    // A null result pointer asks only whether the name is indexed.
    EXPECT_TRUE(Orvin::File::FindInResourcePack("five", nullptr));
}

TEST_F(ResourcePackTest, AHandMadePackIsReadAndTheWriterMakesTheSameBytes) {
    // Two entries "a" and "b" of one byte each. Names: keystream from s = 2 (the
    // entry count), restarted for each entry: low bytes 0x42, 0x02, ...; the rest
    // of each field may hold anything after the name's zero byte. Data: keystream
    // from s = 1 (the size): low byte 0x21.
    Bytes pack;
    // The layout is a 4-byte count, then for each entry a record of 268 bytes (260 of name, 4 of
    // offset, 4 of size), then the data. Count, offsets and sizes are stored plain; only names and
    // data are scrambled.
    DataKit::AppendI32(pack, 2);
    // 0x02 ^ 0x02 = 0, so the second byte unscrambles to the zero that ends the name.
    const std::uint8_t names[2][2] = {{'a' ^ 0x42, 0x02}, {'b' ^ 0x42, 0x02}};
    for (int i = 0; i < 2; ++i) {
        Bytes field(260, 0);
        field[0] = names[i][0];
        field[1] = names[i][1];
        DataKit::AppendBytes(pack, field.data(), field.size());
        // Offsets count from the start of the file: 4 + 536 = 540 for "a" and 541 for "b".
        DataKit::AppendU32(pack, 4 + 2 * 268 + i);
        DataKit::AppendU32(pack, 1);
    }
    DataKit::AppendU8(pack, 'x' ^ 0x21);
    DataKit::AppendU8(pack, 'y' ^ 0x21);
    ASSERT_TRUE(DataKit::WriteWholeFile("hand.ovpak", pack));
    Orvin::File::ScanResourcePacks();
    EXPECT_EQ(Orvin::File::g_pack_index.size(), 2u);
    EXPECT_EQ(Read("a"), "x");
    EXPECT_EQ(Read("b"), "y");

    Bytes written;
    ASSERT_TRUE(DataKit::BuildResourcePack({{"a", TextBytes("x")}, {"b", TextBytes("y")}}, written));
    ASSERT_EQ(written.size(), pack.size());
    // Only the two meaningful bytes of each name and the two data bytes are compared, because the
    // writer may fill the rest of a name field differently. The sizes were asserted equal first,
    // so every index here is in range.
    for (std::size_t at : {std::size_t{4}, std::size_t{5}, std::size_t{4 + 268}, std::size_t{5 + 268},
                           pack.size() - 2, pack.size() - 1}) {
        EXPECT_EQ(written[at], pack[at]) << at;
    }
}

TEST_F(ResourcePackTest, APackFileNameMustFitItsEntryField) {
    // With its closing zero a name of 63 characters takes 64 bytes. One character more and the
    // whole pack is left out, rather than indexed under a shortened name that could not be opened.
    const std::string fits = std::string(57, 'p') + ".ovpak";       // 63 characters
    const std::string too_long = std::string(58, 'q') + ".ovpak";   // 64 characters
    WritePack(fits, {{"fits", TextBytes("1")}});
    WritePack(too_long, {{"too long", TextBytes("2")}});
    Orvin::File::ScanResourcePacks();
    S_PackEntry entry;
    ASSERT_TRUE(Orvin::File::FindInResourcePack("fits", &entry));
    EXPECT_EQ(std::string(entry.m_pack_file_name), fits);
    EXPECT_EQ(Read("fits"), "1");
    EXPECT_FALSE(Orvin::File::FindInResourcePack("too long", nullptr));
}

TEST_F(ResourcePackTest, PacksAreServedBeforeLooseFilesByExactName) {
    WritePack("x.ovpak", {{"data/a.txt", TextBytes("packed")}});
    ASSERT_TRUE(DataKit::WriteWholeFile("data/a.txt", TextBytes("loose")));
    ASSERT_TRUE(DataKit::WriteWholeFile("data/A.txt", TextBytes("loose upper")));
    // This needs a file system that tells case apart and takes a backslash as an ordinary
    // character: the three loose files must be three different ones for the reads below to tell
    // them apart.
    ASSERT_TRUE(DataKit::WriteWholeFile("data\\a.txt", TextBytes("loose backslash")));
    ASSERT_TRUE(DataKit::WriteWholeFile("data/b.txt", TextBytes("only loose")));
    Orvin::File::ScanResourcePacks();
    EXPECT_EQ(Read("data/a.txt"), "packed");
    EXPECT_EQ(Read("data/A.txt"), "loose upper");
    EXPECT_EQ(Read("data\\a.txt"), "loose backslash");
    EXPECT_EQ(Read("data/b.txt"), "only loose");
    EXPECT_EQ(Read("data/c.txt"), "<no data>");
}

TEST_F(ResourcePackTest, OnlyFilesWithThePackExtensionAreIndexed) {
    WritePack(".ovpak", {{"dot", TextBytes("1")}});
    WritePack("x.OVPAK", {{"upper", TextBytes("2")}});
    WritePack("x.tar.ovpak", {{"tar", TextBytes("3")}});
    // A folder may carry a pack's name; the scan must pass over it, which the count of 1 below
    // confirms.
    std::filesystem::create_directories("y.ovpak");
    Orvin::File::ScanResourcePacks();
    EXPECT_TRUE(Orvin::File::FindInResourcePack("dot", nullptr));
    EXPECT_FALSE(Orvin::File::FindInResourcePack("upper", nullptr));
    EXPECT_FALSE(Orvin::File::FindInResourcePack("tar", nullptr));
    EXPECT_EQ(Orvin::File::g_pack_index.size(), 1u);
}

// What the scan reads and what it passes over, the same list for the check at
// start: a link to nothing is listed so that it can be said to be unreadable
// (with the system's reason), a folder of a pack's name so that it can be named.
TEST_F(ResourcePackTest, TheListingTellsPacksFromNamesPassedOver) {
    const std::string fits = std::string(57, 'p') + ".ovpak";      // 63 characters
    const std::string too_long = std::string(58, 'q') + ".ovpak";  // 64 characters
    for (const std::string& name : {std::string("a.ovpak"), std::string(".ovpak"), std::string("x.OVPAK"),
                                    std::string("x.tar.ovpak"), std::string("x.ovpak.bak"), std::string("notes.txt"),
                                    fits, too_long}) {
        // Each pack holds one entry named after its own file, so the names in the index tell which
        // packs were read.
        WritePack(name, {{name, TextBytes("1")}});
    }
    std::filesystem::create_directories("y.ovpak");
    std::filesystem::create_symlink("nowhere", "gone.ovpak");
    Orvin::File::S_PackListing listing;
    ASSERT_TRUE(Orvin::File::ListResourcePacks(".", listing));
    // The lists come sorted by byte value: '.' sorts before the letters, and "x.OVPAK" before
    // "x.ovpak.bak" because capitals come first. "notes.txt" belongs in none of them.
    EXPECT_EQ(listing.m_packs, (std::vector<std::string>{".ovpak", "a.ovpak", "gone.ovpak", fits}));
    EXPECT_EQ(listing.m_long_names, std::vector<std::string>{too_long});
    EXPECT_EQ(listing.m_look_alikes, (std::vector<std::string>{"x.OVPAK", "x.ovpak.bak", "x.tar.ovpak"}));
    EXPECT_EQ(listing.m_folders, std::vector<std::string>{"y.ovpak"});
    EXPECT_EQ(Orvin::File::CheckResourcePack("gone.ovpak").m_fault, Orvin::File::ePackFault::CANNOT_OPEN);
    EXPECT_EQ(Orvin::File::CheckResourcePack("gone.ovpak").m_error, ENOENT);
    EXPECT_EQ(Orvin::File::CheckResourcePack("y.ovpak").m_error, 0) << "a folder is found, but is no file";
    Orvin::File::ScanResourcePacks();
    std::vector<std::string> indexed;
    for (const auto& [name, entry] : Orvin::File::g_pack_index) indexed.push_back(name);
    // Sorted here so that the comparison does not depend on the index's own order.
    std::sort(indexed.begin(), indexed.end());
    // "gone.ovpak" is listed but adds nothing, since it cannot be opened.
    EXPECT_EQ(indexed, (std::vector<std::string>{".ovpak", "a.ovpak", fits}));
    EXPECT_FALSE(Orvin::File::ListResourcePacks("no-such-folder", listing));
}

TEST_F(ResourcePackTest, TheFirstPackAndTheFirstEntryWin) {
    // "b.ovpak" is written first on purpose: "a.ovpak" must win by the order of the names, not by
    // the order in which the files were made.
    WritePack("b.ovpak", {{"same", TextBytes("from b")}});
    WritePack("a.ovpak", {{"same", TextBytes("from a")}, {"twice", TextBytes("first")}, {"twice", TextBytes("second")}});
    Orvin::File::ScanResourcePacks();
    EXPECT_EQ(Read("same"), "from a");
    EXPECT_EQ(Read("twice"), "first");
}

TEST_F(ResourcePackTest, ZeroAndNegativeCountsIndexNothing) {
    // The last value is the lowest 32-bit integer, written as a difference because 2147483648 does
    // not fit an int.
    for (std::int32_t count : {0, -1, -2147483647 - 1}) {
        Bytes pack;
        DataKit::AppendI32(pack, count);
        // Leaves room for one whole record, so it is the count and not a short file that keeps the
        // index empty.
        pack.resize(4 + 268, 0);
        ASSERT_TRUE(DataKit::WriteWholeFile("p.ovpak", pack));
        Orvin::File::ReadPackIndex("p.ovpak");
        EXPECT_TRUE(Orvin::File::g_pack_index.empty()) << count;
        // An empty pack is still a pack; a negative count is no writer's.
        EXPECT_EQ(Orvin::File::CheckResourcePack("p.ovpak").m_fault,
                  count == 0 ? Orvin::File::ePackFault::NONE : Orvin::File::ePackFault::NOT_A_PACK)
            << count;
    }
}

TEST_F(ResourcePackTest, MalformedPacksGiveNoDataAndDoNotCrash) {
    Bytes good;
    ASSERT_TRUE(DataKit::BuildResourcePack({{"a", TextBytes("alpha")}, {"b", TextBytes("beta")}}, good));
    // Gives a copy of the good pack with one plain 32-bit field replaced, low byte first. The good
    // pack has 549 bytes: 4 of count, 536 of records, "alpha" at 540 and "beta" at 545.
    auto with_u32 = [&](std::size_t at, std::uint32_t value) {
        Bytes pack = good;
        for (int k = 0; k < 4; ++k) pack[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
        return pack;
    };
    // Flipping bits in a scrambled byte flips the same bits in the plain one, so names can be
    // changed without working out the keystream.
    Bytes control_in_name = good;
    control_in_name[4 + 1] ^= 0x01;  // "a" becomes "a\x01"
    Bytes delete_in_name = good;
    delete_in_name[4 + 1] ^= 0x7f;  // "a" becomes "a\x7f"
    Bytes empty_name = good;
    empty_name[4] ^= 'a';  // "a" becomes ""
    const std::size_t a_offset = 4 + 260;
    const std::size_t a_size = 4 + 264;
    using Orvin::File::ePackFault;
    // In the wrapping case 540 + 0xFFFFFFFF comes to 539 in 32 bits, which would seem to lie
    // inside the 549 bytes; the bounds check has to add in a wider type. Where one entry is bad
    // the other is still served, but an index cut short serves none.
    struct Case {
        const char* what;
        Bytes pack;
        std::vector<const char*> readable;  // entries that stay whole and are served
        ePackFault fault;                   // what the start's check says of it
        // Empty when the fault is not about a single entry.
        const char* cut_entry;              // the entry it names as running past the end
    } cases[] = {
        {"huge count", with_u32(0, 0x7FFFFFFF), {}, ePackFault::NOT_A_PACK, ""},
        {"size past the end", with_u32(a_size, 1000), {"b"}, ePackFault::ENTRY_CUT_SHORT, "a"},
        {"offset past the end", with_u32(a_offset, 0xFFFFFF00), {"b"}, ePackFault::ENTRY_CUT_SHORT, "a"},
        {"offset plus size wraps in 32 bits", with_u32(a_size, 0xFFFFFFFF), {"b"}, ePackFault::ENTRY_CUT_SHORT, "a"},
        {"truncated index", Bytes(good.begin(), good.begin() + 4 + 268 + 100), {}, ePackFault::INDEX_CUT_SHORT, ""},
        {"truncated data", Bytes(good.begin(), good.end() - 1), {"a"}, ePackFault::ENTRY_CUT_SHORT, "b"},
        {"count only", Bytes(good.begin(), good.begin() + 4), {}, ePackFault::NOT_A_PACK, ""},
        {"shorter than a count", Bytes(good.begin(), good.begin() + 3), {}, ePackFault::NOT_A_PACK, ""},
        {"a control byte in a name", control_in_name, {"b"}, ePackFault::NOT_A_PACK, ""},
        {"a delete byte in a name", delete_in_name, {"b"}, ePackFault::NOT_A_PACK, ""},
        {"an empty name", empty_name, {"b"}, ePackFault::NOT_A_PACK, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(DataKit::WriteWholeFile("m.ovpak", c.pack));
        const Orvin::File::S_PackCheck check = Orvin::File::CheckResourcePack("m.ovpak");
        EXPECT_EQ(check.m_fault, c.fault);
        EXPECT_EQ(check.m_entry, c.cut_entry);
        // Each case rewrites the same file, so entries left from the case before must not answer
        // for this one.
        Orvin::File::g_pack_index.clear();
        Orvin::File::ScanResourcePacks();
        for (const char* name : {"a", "b"}) {
            const bool readable = std::find_if(c.readable.begin(), c.readable.end(), [&](const char* r) {
                                      return std::strcmp(r, name) == 0;
                                  }) != c.readable.end();
            const std::string expected = !readable ? "<no data>" : std::string(name) == "a" ? "alpha" : "beta";
            EXPECT_EQ(Read(name), expected) << name;
        }
        // Whatever was indexed lies wholly inside the file.
        for (const auto& [name, entry] : Orvin::File::g_pack_index) {
            // Widened before the addition, so that this check cannot wrap itself.
            EXPECT_LE(static_cast<unsigned long long>(entry.m_offset) + entry.m_size, c.pack.size());
        }
    }
}

TEST_F(ResourcePackTest, APackCutAfterIndexingGivesNoData) {
    WritePack("x.ovpak", {{"a", TextBytes("alpha")}});
    Orvin::File::ScanResourcePacks();
    // The index still promises 5 bytes where the file now holds 3. The read must give nothing at
    // all rather than the part that is left.
    std::filesystem::resize_file("x.ovpak", std::filesystem::file_size("x.ovpak") - 2);
    EXPECT_EQ(Read("a"), "<no data>");
}

TEST_F(ResourcePackTest, TheFolderPackerServesAFolderInPlaceOfLooseFiles) {
    // The loose files lie under "src", so reading "data/script/a.lua" can succeed only through the
    // pack, whose names are relative to the packed folder.
    ASSERT_TRUE(DataKit::WriteWholeFile("src/data/script/a.lua", TextBytes("a = 1")));
    ASSERT_TRUE(DataKit::WriteWholeFile("src/shader/VertexShader.cso", TextBytes("vs")));
    ASSERT_TRUE(DataKit::WriteWholeFile("src/.hidden", TextBytes("h")));
    ASSERT_TRUE(DataKit::PackFolder("src", "data.ovpak"));
    Orvin::File::ScanResourcePacks();
    EXPECT_EQ(Orvin::File::g_pack_index.size(), 3u);
    EXPECT_EQ(Read("data/script/a.lua"), "a = 1");
    EXPECT_EQ(Read("shader/VertexShader.cso"), "vs");
    EXPECT_EQ(Read(".hidden"), "h");
    EXPECT_FALSE(DataKit::PackFolder("no-such-folder", "none.ovpak"));
    // Packing again into the folder itself leaves the earlier pack out.
    ASSERT_TRUE(DataKit::PackFolder("src", "src/self.ovpak"));
    // By this second run "src/self.ovpak" already lies in the folder; were it packed too, the
    // count below would be 4.
    ASSERT_TRUE(DataKit::PackFolder("src", "src/self.ovpak"));
    Orvin::File::g_pack_index.clear();
    Orvin::File::ReadPackIndex("src/self.ovpak");
    EXPECT_EQ(Orvin::File::g_pack_index.size(), 3u);
}

TEST(PackWriter, RefusesNamesThatDoNotFit) {
    Bytes pack;
    EXPECT_FALSE(DataKit::BuildResourcePack({{"", TextBytes("x")}}, pack));
    // One character more than the 260-byte name field holds.
    EXPECT_FALSE(DataKit::BuildResourcePack({{std::string(261, 'n'), TextBytes("x")}}, pack));
    EXPECT_TRUE(DataKit::BuildResourcePack({}, pack));
    // A pack without entries is just its count, and nothing of the refused entries above is left
    // in the buffer.
    EXPECT_EQ(pack.size(), 4u);
}

}  // namespace
