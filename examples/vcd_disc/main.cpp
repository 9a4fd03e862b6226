// Example: a Video CD as BIN/CUE from one MPEG-1 file. Makes the file with ffmpeg (4 seconds of test
// picture and tone, VideoCD rates) unless one is named, imports it into a VideoCD project of one
// title, lets the VideoCD formatter plan and write the disc's folder, and turns the folder into
// disc.bin and disc.cue.
//
//   vcd_disc [--svcd] [-o folder] [source.mpg]      (default folder: a new temporary folder)
//
// A folder that holds the disc of an earlier run gets the new one in its place.
//
// With --svcd the disc is a Super Video CD and a named source must be an SVCD-compliant MPEG-2 file
// (ffmpeg's "-target ntsc-svcd"); without a named source ffmpeg makes one of that kind.
//
// Exit status 0 when the image was written, 1 on any error (printed).
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "dvd/files/FileError.h"
#include "dvd/operations/io/SimpleAlert.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "examples/vcd_disc/VcdBinCue.h"
#include "examples/vcd_disc/VcdDisc.h"

int main(int argc, char** argv) {
    std::filesystem::path folder;
    std::filesystem::path source;
    bool svcd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--svcd") {
            svcd = true;
        } else if (arg == "-o" && i + 1 < argc) {
            folder = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << "usage: vcd_disc [--svcd] [-o folder] [source.mpg]\n";
            return 1;
        } else {
            source = arg;
        }
    }
    try {
        if (folder.empty()) {
            char pattern[] = "/tmp/vcd_disc-XXXXXX";
            if (mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a temporary folder");
            folder = pattern;
        }
        std::filesystem::create_directories(folder);
        folder = std::filesystem::absolute(folder);
        const std::filesystem::path local = folder / "source.mpg";
        if (source.empty()) {
            if (!vcddisc::MakeSampleSource(local.string(), svcd))
                throw std::runtime_error("ffmpeg could not make the source");
        } else {
            // The engine reads the source through the mapped folder: a link to it, not a copy of it,
            // unless the folder's file system takes no links.
            std::error_code linked;
            std::filesystem::remove(local, linked);
            std::filesystem::create_symlink(std::filesystem::absolute(source), local, linked);
            if (linked)
                std::filesystem::copy_file(source, local, std::filesystem::copy_options::overwrite_existing);
        }
        if (!vcddisc::StartEngine('V', folder.string())) throw std::runtime_error("cannot map drive V:");
        // The caller named the folder: the disc of an earlier run there is replaced, which is what the
        // formatter asks before it deletes it (there is no user here to answer a message box).
        const QuestionAnswererScope replace([](const std::string&) { return kAlertAccepted; });
        const vcddisc::BinCueLayout layout =
            vcddisc::BuildVcdFolder('V', folder.string(), "source.mpg", svcd);
        vcddisc::WriteVcdBinCue(layout, (folder / "disc.bin").string(), (folder / "disc.cue").string());
        std::cout << (svcd ? "Super Video CD written: " : "Video CD written: ")
                  << (folder / "disc.cue").string() << '\n';
        return 0;
    } catch (const KV_X& error) {
        std::cerr << "vcd_disc: engine error " << error.GetError() << ": " << error.what();
        if (const auto* file = dynamic_cast<const FileError*>(&error); file && !file->GetPath().empty())
            std::cerr << ": " << file->GetPath();
        std::cerr << '\n';
    } catch (const std::exception& error) {
        std::cerr << "vcd_disc: " << error.what() << '\n';
    }
    return 1;
}
