// talvira_fuzz_seeds <folder>: writes a few valid files of every loader's
// format, made by the data kit, as <folder>/<loader>/<name>: the fuzzers' seeds.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/ogg/OggWriter.h"
#include "tools/pack/PackWriter.h"
#include "tools/png/PngWriter.h"
#include "tools/smdl/SmdlWriter.h"
#include "tools/ssdata/SSDataWriter.h"
#include "tools/wav/WavWriter.h"

namespace {

using DataKit::Bytes;

// Samples come out interleaved, frame by frame, so the result holds frames * channels values.
// Channel c is a sine stepping 0.02 + 0.01 * c radians a frame, which makes each channel's wave
// differ; the peak of 8000 stays well inside 16 bits.
std::vector<std::int16_t> Tone(int frames, int channels) {
    std::vector<std::int16_t> out;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) out.push_back(static_cast<std::int16_t>(8000 * std::sin(f * (0.02 + 0.01 * c))));
    return out;
}

Bytes Png(DataKit::ePngColour colour, int depth, std::uint32_t width, std::uint32_t height, bool interlaced) {
    DataKit::S_PngImage image;
    image.m_colour = colour;
    image.m_bit_depth = depth;
    image.m_width = width;
    image.m_height = height;
    image.m_interlaced = interlaced;
    // The row size is worked out from the image, so its colour, depth and width must be set before
    // this. Rows are packed: 5 pixels of 4 bits are 20 bits, which take 3 bytes.
    image.m_samples.resize(DataKit::PngRowBytes(image) * height);
    // The cast keeps the low byte: i = 7 gives 259, stored as 3. As 37 is odd, 256 bytes in a row
    // take every value once before the pattern repeats.
    for (std::size_t i = 0; i < image.m_samples.size(); ++i) image.m_samples[i] = static_cast<std::uint8_t>(i * 37);
    if (colour == DataKit::ePngColour::Palette) {
        // One entry for each value a sample of this depth can have (16 for depth 4), so whatever
        // the fill above put in the samples names an existing entry. The first two are partly
        // transparent, the rest opaque.
        for (int i = 0; i < (1 << depth); ++i)
            image.m_palette.push_back({static_cast<std::uint8_t>(i * 9), static_cast<std::uint8_t>(i * 5), 7,
                                       static_cast<std::uint8_t>(i < 2 ? 100 : 255)});
    }
    Bytes out;
    DataKit::EncodePng(image, out);
    return out;
}

Bytes Model() {
    DataKit::S_SmdlModel model;
    DataKit::S_SmdlMesh mesh;
    mesh.m_name = "mesh";
    // The mesh refers to its material by name, so this must stay equal to the m_name given to the
    // material below.
    mesh.m_material_name = "material";
    mesh.m_vertices = {{0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 0, 0, 1, 0, 0, 1}};
    mesh.m_indices = {0, 1, 2};
    model.m_meshes.push_back(mesh);
    DataKit::S_SmdlMaterial material;
    material.m_name = "material";
    material.m_textures[0] = "data/graph/stone";
    model.m_materials.push_back(material);
    return DataKit::EncodeSmdl(model);
}

Bytes Animation(int part_count, int frame_count) {
    namespace SS = DataKit::SSData;
    SS::S_SSDataDesc desc;
    desc.m_cell_maps.push_back({"map", "img/map.png", {}});
    desc.m_cells.push_back({"cell", 0, 0, 0, 100, 50});
    SS::S_AnimePackDesc pack;
    pack.m_name = "pack";
    for (int i = 0; i < part_count; ++i) {
        SS::S_PartDesc part;
        part.m_name = "part" + std::to_string(i);
        // The parts form a chain: part 0 gets -1, which is no part's index, part 1 gets 0, and so
        // on.
        part.m_parent = static_cast<std::int16_t>(i - 1);
        pack.m_parts.push_back(part);
    }
    SS::S_AnimationDesc animation;
    animation.m_name = "anim";
    animation.m_frames = SS::PlainFrames(frame_count, part_count);
    // Frame 0 and entry 0 are written without a check, so both counts must be at least 1.
    animation.m_frames[0].m_entries[0].m_rotation_z = 45.0f;
    animation.m_frames[0].m_entries[0].m_opacity = 128;
    animation.m_labels.push_back({"start", 0});
    pack.m_animations.push_back(animation);
    desc.m_packs.push_back(pack);
    return SS::BuildSSData(desc);
}

// Shifting gives the same bytes whatever the machine's own byte order: 300 becomes 44, 1, 0, 0.
Bytes LittleEndianWords(std::initializer_list<std::uint32_t> words) {
    Bytes out;
    for (std::uint32_t w : words)
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
    return out;
}

// Empty bytes count as a failure too, which also catches a writer that left its output empty.
bool Write(const std::string& folder, const std::string& loader, const std::string& name, const Bytes& bytes) {
    if (bytes.empty() || !DataKit::WriteWholeFile(folder + "/" + loader + "/" + name, bytes)) {
        std::fprintf(stderr, "talvira_fuzz_seeds: cannot make %s/%s\n", loader.c_str(), name.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: talvira_fuzz_seeds <folder>\n");
        return 2;
    }
    const std::string out = argv[1];
    using DataKit::ePngColour;
    Bytes pack;
    // The entries hold 3 bytes, 13 bytes of value 7 and nothing at all, so an empty entry is among
    // the seeds.
    DataKit::BuildResourcePack({{"data/script/a.lua", {'x', '=', '1'}}, {"data/b.bin", Bytes(13, 7)}, {"c", {}}}, pack);
    bool ok = Write(out, "pack", "three-entries.ovpak", pack);
    // The &= does not short-circuit as && would: after one failure the remaining seeds are still
    // written, and the exit status is 1 at the end.
    ok &= Write(out, "png", "rgba8.png", Png(ePngColour::Rgba, 8, 9, 7, false));
    ok &= Write(out, "png", "palette4-trns.png", Png(ePngColour::Palette, 4, 5, 3, false));
    ok &= Write(out, "png", "gray16-interlaced.png", Png(ePngColour::Gray, 16, 11, 9, true));
    ok &= Write(out, "png", "gray1.png", Png(ePngColour::Gray, 1, 17, 2, false));
    ok &= Write(out, "png", "rgb8-wide.png", Png(ePngColour::Rgb, 8, 100, 3, false));
    ok &= Write(out, "smdl", "triangle.smdl", Model());
    ok &= Write(out, "ssdata", "two-parts.ssbp", Animation(2, 3));
    ok &= Write(out, "ssdata", "one-part.ssbp", Animation(1, 1));
    ok &= Write(out, "wav", "mono.wav", DataKit::MakeWav16(Tone(300, 1), 1, 22050));
    ok &= Write(out, "wav", "stereo-fmt18.wav", DataKit::MakeWav16(Tone(300, 2), 2, 48000, 18));
    // The Ogg entry's first byte: 1 sets every page's checksum right, 0 loads the rest as it is.
    const auto ogg = [](std::uint8_t mode, const Bytes& file) {
        Bytes input = {mode};
        input.insert(input.end(), file.begin(), file.end());
        return input;
    };
    ok &= Write(out, "ogg", "stereo.ogg", ogg(1, DataKit::MakeOggVorbis(Tone(6000, 2), 2, 44100)));
    ok &= Write(out, "ogg", "stereo-as-it-is.ogg", ogg(0, DataKit::MakeOggVorbis(Tone(6000, 2), 2, 44100)));
    ok &= Write(out, "ogg", "mono.ogg", ogg(1, DataKit::MakeOggVorbis(Tone(3000, 1), 1, 22050, 0.1f)));
    // Opened but given no voice, so never read.
    ok &= Write(out, "ogg", "three-channels.ogg", ogg(1, DataKit::MakeOggVorbis(Tone(2000, 3), 3, 44100)));
    ok &= Write(out, "config", "defaults", LittleEndianWords({1, 2, 4, 8, 128, 64, 256, 16, 512, 32, 16, 2048}));
    // A file of 3 words instead of 12: the config entry requires a short file to load as well.
    ok &= Write(out, "config", "three-masks", LittleEndianWords({16, 32, 64}));
    // Five words make one result, so these 15 are three results, starting with 300, 200 and 100.
    ok &= Write(out, "record", "three-results",
                LittleEndianWords({300, 12, 4500, 90, 2999, 200, 8, 900, 45, 1500, 100, 3, 20, 10, 1}));
    ok &= Write(out, "record", "one-result", LittleEndianWords({250, 7, 700, 30, 3000}));
    return ok ? 0 : 1;
}
