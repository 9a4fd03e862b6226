// A font configuration for tests: a fonts.conf whose only folder holds links to chosen installed faces,
// a small bitmap face and a truncated copy of a face, made the current configuration for the program.
// On request the folder also holds two hostile faces: one whose table count (65,535) runs far past
// the end of its file, and one whose composite glyphs refer to themselves and to each other.
#pragma once

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace ruskade_test {

// The faces linked into the folder (Debian's packages of scripts/packages.txt).
inline constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr const char* kNimbusSansType1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
inline constexpr const char* kC059Cff = "/usr/share/fonts/opentype/urw-base35/C059-Roman.otf";
inline constexpr const char* kIpaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

inline const std::vector<std::string>& LinkedFaces() {
    static const std::vector<std::string> faces = {kDejaVuSans, kDejaVuSansBold, kNimbusSansType1, kC059Cff,
                                                   kIpaGothic};
    return faces;
}

// A one-glyph bitmap face ("Corvane Bitmap").
inline constexpr char kBitmapFace[] = "STARTFONT 2.1\n"
                                      "FONT -corvane-bitmap-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
                                      "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 3\n"
                                      "FAMILY_NAME \"Corvane Bitmap\"\nFONT_ASCENT 8\nFONT_DESCENT 0\n"
                                      "ENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 1000 0\n"
                                      "DWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\nFF\n81\n81\n81\n81\n81\n81\nFF\n"
                                      "ENDCHAR\nENDFONT\n";

// The face "Corvane Cyclic" (PostScript name "CorvaneCyclic", 1000 units per em, 'A' to 'D' mapped to
// glyphs 1 to 4): glyph 1 a composite of itself, glyphs 2 and 3 composites of each other, glyph 4 a
// triangle (0, 0), (500, 0), (250, 500).
inline std::vector<uint8_t> CyclicFace() {
    using Bytes = std::vector<uint8_t>;
    auto be = [](Bytes& out, uint32_t value, int bytes) {
        for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
    };
    auto words = [&](std::initializer_list<int32_t> values) {
        Bytes out;
        for (int32_t v : values) be(out, uint32_t(v), 2);
        return out;
    };
    auto composite = [&](int32_t component) { // ARG_1_AND_2_ARE_WORDS | ARGS_ARE_XY_VALUES, at (0, 0)
        Bytes out = words({-1, 0, 0, 500, 500, 0x0003, component, 0, 0});
        out.resize(20);
        return out;
    };
    Bytes glyf, loca;
    // One contour of three on-curve points (flags 1), x and y as 16-bit steps.
    Bytes triangle = words({1, 0, 0, 500, 500, 2, 0});
    triangle.insert(triangle.end(), {1, 1, 1});
    const Bytes steps = words({0, 500, -250, 0, 0, 500});
    triangle.insert(triangle.end(), steps.begin(), steps.end());
    const Bytes glyphs[5] = {{}, composite(1), composite(3), composite(2), triangle};
    for (const Bytes& glyph : glyphs) {
        be(loca, uint32_t(glyf.size()), 4);
        glyf.insert(glyf.end(), glyph.begin(), glyph.end());
        while (glyf.size() % 4) glyf.push_back(0);
    }
    be(loca, uint32_t(glyf.size()), 4);
    Bytes head = words(
        {1, 0, 1, 0, 0, 0, 0x5F0F, 0x3CF5, 0, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 500, 500, 0, 8, 2, 1, 0});
    Bytes hhea = words({1, 0, 800, -200, 0, 500, 0, 0, 500, 1, 0, 0, 0, 0, 0, 0, 0, 5});
    Bytes maxp = words({1, 0, 5, 3, 1, 3, 1, 2, 0, 0, 0, 0, 0, 0, 1, 1});
    Bytes hmtx;
    for (int i = 0; i < 5; ++i) be(hmtx, 500u << 16, 4);
    // Format 4: 'A'..'D' to 1..4 (delta -64), and the closing segment.
    Bytes cmap =
        words({0, 1, 3, 1, 0, 12, 4, 32, 0, 4, 4, 1, 0, 0x44, 0xFFFF, 0, 0x41, 0xFFFF, -64, 1, 0, 0});
    Bytes name = words({0, 2, 30, 3, 1, 0x409, 1, 28, 0, 3, 1, 0x409, 6, 26, 28});
    for (const char* text : {"Corvane Cyclic", "CorvaneCyclic"})
        for (const char* c = text; *c; ++c) be(name, uint8_t(*c), 2);
    const std::pair<const char*, Bytes*> tables[] = {{"cmap", &cmap}, {"glyf", &glyf}, {"head", &head},
                                                     {"hhea", &hhea}, {"hmtx", &hmtx}, {"loca", &loca},
                                                     {"maxp", &maxp}, {"name", &name}};
    Bytes file = words({1, 0, 8, 128, 3, 0});
    uint32_t offset = 12 + 16 * 8;
    for (const auto& [tag, data] : tables) {
        for (int i = 0; i < 4; ++i) file.push_back(uint8_t(tag[i]));
        uint32_t sum = 0;
        for (size_t i = 0; i < data->size(); ++i) sum += uint32_t((*data)[i]) << (24 - 8 * (i % 4));
        be(file, sum, 4);
        be(file, offset, 4);
        be(file, uint32_t(data->size()), 4);
        offset += uint32_t((data->size() + 3) / 4 * 4);
    }
    for (const auto& table : tables) {
        file.insert(file.end(), table.second->begin(), table.second->end());
        while (file.size() % 4) file.push_back(0);
    }
    return file;
}

// A face header that claims 65,535 tables in a file of 64 bytes.
inline std::vector<uint8_t> HugeTableCountFace() {
    std::vector<uint8_t> file(64, 0);
    file[1] = 1;
    file[4] = file[5] = 0xFF;
    return file;
}

class TestFontFolder {
public:
    explicit TestFontFolder(bool hostileFaces = false) {
        FcInit();
        char folderTemplate[] = "/tmp/corvane-ruskade-XXXXXX";
        if (!mkdtemp(folderTemplate)) return;
        root_ = folderTemplate;
        const std::string faces = root_ + "/faces";
        std::error_code error;
        std::filesystem::create_directory(faces, error);
        for (const std::string& face : LinkedFaces()) {
            if (!std::filesystem::exists(face)) return; // a package is missing: Ready() stays false
            std::filesystem::create_symlink(
                face, faces + "/" + std::filesystem::path(face).filename().string(), error);
        }
        std::ofstream(faces + "/bitmap.bdf") << kBitmapFace;
        {
            // The first 600 bytes of a face: its tables point past the end of the file.
            std::ifstream whole(kDejaVuSans, std::ios::binary);
            std::vector<char> head(600);
            whole.read(head.data(), std::streamsize(head.size()));
            std::ofstream(faces + "/truncated.ttf", std::ios::binary).write(head.data(), whole.gcount());
        }
        if (hostileFaces) {
            const std::vector<uint8_t> cyclic = CyclicFace(), huge = HugeTableCountFace();
            std::ofstream(faces + "/cyclic.ttf", std::ios::binary)
                .write(reinterpret_cast<const char*>(cyclic.data()), std::streamsize(cyclic.size()));
            std::ofstream(faces + "/hugetables.ttf", std::ios::binary)
                .write(reinterpret_cast<const char*>(huge.data()), std::streamsize(huge.size()));
        }
        if (error) return;
        conf_ = root_ + "/fonts.conf";
        std::ofstream(conf_)
            << "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig>"
            << "<dir>" << faces << "</dir><cachedir>" << root_ << "/cache</cachedir></fontconfig>";
        FcConfig* config = FcConfigCreate();
        if (!config) return;
        if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(conf_.c_str()), FcTrue) ||
            !FcConfigBuildFonts(config) || !FcConfigSetCurrent(config)) {
            FcConfigDestroy(config);
            return;
        }
        FcConfigDestroy(config); // the current configuration keeps its own reference
        ready_ = true;
    }
    ~TestFontFolder() {
        if (!root_.empty()) {
            std::error_code error;
            std::filesystem::remove_all(root_, error);
        }
    }
    bool Ready() const { return ready_; }
    // The fonts.conf, for outside tools (FONTCONFIG_FILE).
    const std::string& ConfFile() const { return conf_; }

private:
    std::string root_, conf_;
    bool ready_ = false;
};

// The configuration for the rest of the program (made once); check Ready().
inline const TestFontFolder& InstallTestFontFolder() {
    static TestFontFolder folder;
    return folder;
}

// The same with the hostile faces as well (a program uses one of the two).
inline const TestFontFolder& InstallTestFontFolderWithHostileFaces() {
    static TestFontFolder folder(true);
    return folder;
}

// Runs a command and answers its standard output.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

} // namespace ruskade_test
