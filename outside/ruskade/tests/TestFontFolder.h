// A font configuration for tests: a fonts.conf whose only folder holds links to chosen installed faces,
// a small bitmap face and a truncated copy of a face, made the current configuration for the program.
#pragma once

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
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

class TestFontFolder {
public:
    TestFontFolder() {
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
