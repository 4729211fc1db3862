/*
 * Packs a folder into a resource pack file, exiting with 2 on wrong arguments and 1 when packing
 * fails.
 */
#include <cstdio>

#include "tools/pack/PackWriter.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: talvira_pack <folder> <out.ovpak>\n");
        return 2;
    }
    if (!DataKit::PackFolder(argv[1], argv[2])) {
        std::fprintf(stderr, "talvira_pack: could not pack %s into %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
