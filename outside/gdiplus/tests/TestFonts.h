// Test font families for style fallback: copies of the DejaVu Sans files installed under family
// names of their own through a font configuration made for the test program.
#pragma once

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace gdiplus_test {

// "Corvane Upright": a regular and a bold face, no italic.
inline constexpr char16_t kUprightFamily[] = u"Corvane Upright";
// "Corvane Italic Only": a single italic face.
inline constexpr char16_t kItalicOnlyFamily[] = u"Corvane Italic Only";

namespace detail {

// The file of the DejaVu Sans face of that weight, "" when it is not installed.
inline std::string DejaVuFile(int weight) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* family = nullptr;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        std::string(reinterpret_cast<const char*>(family)) == "DejaVu Sans" &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

// The folder of the installed Liberation Sans face (fonts-liberation2), "" when it is not installed.
inline std::string LiberationFolder() {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Liberation Sans"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string folder;
    FcChar8* family = nullptr;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        std::string(reinterpret_cast<const char*>(family)) == "Liberation Sans" &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        folder = std::filesystem::path(reinterpret_cast<const char*>(path)).parent_path().string();
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return folder;
}

// The system's rules of metric-compatible aliases ("Arial" -> "Liberation Sans" and the like).
inline constexpr char kMetricAliasRules[] = "/usr/share/fontconfig/conf.avail/30-metric-aliases.conf";

// Rules that rename (and for the italic copy, slant) the copies when fontconfig scans them.
inline std::string RenameRule(const std::string& file, const char* family, bool italic) {
    std::string rule = "<match target=\"scan\"><test name=\"file\"><string>" + file +
                       "</string></test>"
                       "<edit name=\"family\" mode=\"assign_replace\"><string>" +
                       family + "</string></edit>";
    if (italic) rule += "<edit name=\"slant\" mode=\"assign_replace\"><const>italic</const></edit>";
    return rule + "</match>";
}

class TestFontConfig {
public:
    TestFontConfig() {
        FcInit();
        const std::string regular = DejaVuFile(FC_WEIGHT_REGULAR);
        const std::string bold = DejaVuFile(FC_WEIGHT_BOLD);
        if (regular.empty() || bold.empty()) return;
        char folderTemplate[] = "/tmp/corvane-fonts-XXXXXX";
        if (!mkdtemp(folderTemplate)) return;
        folder_ = folderTemplate;
        const std::string upright = folder_ + "/upright-regular.ttf";
        const std::string uprightBold = folder_ + "/upright-bold.ttf";
        const std::string italic = folder_ + "/italic-only.ttf";
        std::error_code error;
        std::filesystem::copy_file(regular, upright, error);
        std::filesystem::copy_file(bold, uprightBold, error);
        std::filesystem::copy_file(regular, italic, error);
        if (error) return;
        const std::string dejaVuFolder = std::filesystem::path(regular).parent_path().string();
        // Liberation's faces and the alias rules, for the metric-compatible substitutes.
        const std::string liberation = LiberationFolder();
        std::string substitutes;
        if (!liberation.empty()) substitutes += "<dir>" + liberation + "</dir>";
        if (std::filesystem::exists(kMetricAliasRules))
            substitutes += std::string("<include ignore_missing=\"yes\">") + kMetricAliasRules + "</include>";
        const std::string xml =
            "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig>"
            "<dir>" +
            dejaVuFolder + "</dir><dir>" + folder_ + "</dir>" + substitutes + "<cachedir>" + folder_ +
            "/cache</cachedir>" + RenameRule(upright, "Corvane Upright", false) +
            RenameRule(uprightBold, "Corvane Upright", false) +
            RenameRule(italic, "Corvane Italic Only", true) + "</fontconfig>";
        FcConfig* config = FcConfigCreate();
        if (!config) return;
        if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue) ||
            !FcConfigBuildFonts(config) || !FcConfigSetCurrent(config)) {
            FcConfigDestroy(config);
            return;
        }
        FcConfigDestroy(config); // the current configuration keeps its own reference
        ready_ = true;
    }
    ~TestFontConfig() {
        if (!folder_.empty()) {
            std::error_code error;
            std::filesystem::remove_all(folder_, error);
        }
    }
    bool Ready() const { return ready_; }

private:
    std::string folder_;
    bool ready_ = false;
};

} // namespace detail

// Installs the test families for the rest of the program (once); false when DejaVu Sans is not
// installed or the configuration cannot be made.
inline bool InstallTestFonts() {
    static detail::TestFontConfig config;
    return config.Ready();
}

} // namespace gdiplus_test
