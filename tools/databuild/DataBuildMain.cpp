#include <cstdio>
#include <fstream>
#include <string>

#include "tools/databuild/Background.h"
#include "tools/databuild/Figures.h"
#include "tools/databuild/Images.h"
#include "tools/databuild/Manifest.h"
#include "tools/databuild/Sounds.h"

// databuild <folder> [manifest]: makes the game's images, animation data, model
// and sounds under the folder, by their paths in the game; writes what it made
// to the manifest file when one is named.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: databuild <folder> [manifest]\n");
        return 2;
    }
    const std::string root = argv[1];
    DataBuild::C_Manifest manifest;
    // The names are the ones the scripts are meant to register the files under.
    manifest.Section("Images");
    manifest.Line("Load with LoadGraph(path, name), the path without its \".png\". The game loads the font itself.");
    manifest.Line("");
    bool ok = DataBuild::MakeFontImage(root, manifest);
    ok = DataBuild::MakeScreenImages(root, manifest) && ok;
    ok = DataBuild::MakeFigures(root, manifest) && ok;
    ok = DataBuild::MakeBackground(root, manifest) && ok;
    ok = DataBuild::MakeSounds(root, manifest) && ok;
    if (!ok) {
        std::fprintf(stderr, "databuild: could not write the data under %s\n", root.c_str());
        return 1;
    }
    if (argc == 3) {
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << manifest.Text();
        if (!out) {
            std::fprintf(stderr, "databuild: could not write %s\n", argv[2]);
            return 1;
        }
    }
    return 0;
}
