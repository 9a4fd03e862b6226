// Build tool: enciphers a plain skin text into the stored skin resource under this build's key.
// Usage: skin_encipher <plain skin> <stored resource>
#include <cstdio>
#include <fstream>

#include "audio/framework/SkinCipher.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: skin_encipher <plain skin> <stored resource>\n");
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input) {
        std::fprintf(stderr, "skin_encipher: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
    if (!output) {
        std::fprintf(stderr, "skin_encipher: cannot write %s\n", argv[2]);
        return 1;
    }
    audio::EncipherStream(audio::SkinKey().data(), input, output);
    output.close();
    if (!output) {
        std::fprintf(stderr, "skin_encipher: writing %s failed\n", argv[2]);
        return 1;
    }
    return 0;
}
