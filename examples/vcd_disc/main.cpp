// Example: a Video CD as BIN/CUE from one MPEG-1 file. Makes the file with ffmpeg (4 seconds of test
// picture and tone, VideoCD rates) unless one is named, imports it into a VideoCD project of one
// title, lets the VideoCD formatter plan and write the disc's folder, and turns the folder into
// disc.bin and disc.cue.
//
//   vcd_disc [--svcd] -o folder [source.mpg]
//   vcd_disc --help
//
// The folder is made when missing. A folder that holds the disc of an earlier run gets the new one in
// its place.
//
// With --svcd the disc is a Super Video CD and a named source must be an SVCD-compliant MPEG-2 file
// (ffmpeg's "-target ntsc-svcd"); without a named source ffmpeg makes one of that kind.
//
// Exit status 0 when the image was written; 1 on any error, printed with the file and the reason, after
// which nothing of the run is left (a folder it made is removed, and in a folder that was there the
// earlier disc.bin and disc.cue stay as they were); 2 on a wrong command line (the usage is printed).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "dvd/files/FileError.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/operations/io/SimpleAlert.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "examples/vcd_disc/VcdBinCue.h"
#include "examples/vcd_disc/VcdDisc.h"

namespace {

const char kUsage[] =
    "usage: vcd_disc [--svcd] -o folder [source.mpg]\n"
    "Writes a Video CD (with --svcd a Super Video CD) of one title into the folder as\n"
    "disc.bin and disc.cue, from the MPEG file named or from 4 seconds of test picture and\n"
    "tone that ffmpeg makes.\n";

// Refuses a named source the program cannot read, with the system's reason and the path as typed.
void CheckSource(const std::filesystem::path& source) {
    const int fd = ::open(source.c_str(), O_RDONLY);
    if (fd < 0) throw std::runtime_error("cannot read " + source.string() + ": " + std::strerror(errno));
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular) throw std::runtime_error(source.string() + " is not a file");
}

// Makes the output folder when it is missing and refuses one this process cannot write into, with the
// system's reason. Answers whether the folder was made here.
bool PrepareFolder(const std::filesystem::path& folder) {
    std::error_code failed;
    const bool existed = std::filesystem::exists(folder, failed);
    if (!existed) {
        std::filesystem::create_directories(folder, failed);
        if (failed)
            throw std::runtime_error("cannot make the folder " + folder.string() + ": " + failed.message());
    } else if (!std::filesystem::is_directory(folder, failed)) {
        throw std::runtime_error(folder.string() + " is not a folder");
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        throw std::runtime_error("cannot write into " + folder.string() + ": " + std::strerror(errno));
    return !existed;
}

// A path of the engine's drive V: as the host path in the folder it maps to; any other path as given.
std::string HostPathOf(const std::string& path, const std::filesystem::path& folder) {
    if (path.size() < 2 || (path[0] != 'V' && path[0] != 'v') || path[1] != ':') return path;
    std::string rest = path.substr(2);
    for (char& c : rest)
        if (c == '\\') c = '/';
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    return (folder / rest).string();
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path folder;
    std::filesystem::path source;
    bool svcd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--svcd") {
            svcd = true;
        } else if (arg == "-o") {
            if (i + 1 == argc) {
                std::cerr << "vcd_disc: -o needs a folder\n" << kUsage;
                return 2;
            }
            folder = argv[++i];
        } else if ((!arg.empty() && arg[0] == '-') || !source.empty()) {
            std::cerr << "vcd_disc: " << (source.empty() ? "unknown option " : "a second source ") << arg
                      << '\n'
                      << kUsage;
            return 2;
        } else {
            source = arg;
        }
    }
    if (folder.empty()) {
        std::cerr << "vcd_disc: no output folder (-o)\n" << kUsage;
        return 2;
    }
    bool made = false;
    bool begun = false;
    bool building = false;
    // Set when the named source is the folder's own source.mpg: it is read where it lies and stays.
    bool inPlace = false;
    const std::filesystem::path local = std::filesystem::absolute(folder) / "source.mpg";
    try {
        if (!source.empty()) CheckSource(source);
        made = PrepareFolder(folder);
        folder = std::filesystem::absolute(folder);
        begun = true;
        if (source.empty()) {
            if (!vcddisc::MakeSampleSource(local.string(), svcd))
                throw std::runtime_error("ffmpeg could not make the source " + local.string());
        } else if (std::error_code same; std::filesystem::equivalent(source, local, same)) {
            inPlace = true;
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
        building = true;
        const vcddisc::BinCueLayout layout =
            vcddisc::BuildVcdFolder('V', folder.string(), "source.mpg", svcd);
        vcddisc::WriteVcdBinCue(layout, (folder / "disc.bin").string(), (folder / "disc.cue").string());
        std::cout << (svcd ? "Super Video CD written: " : "Video CD written: ")
                  << (folder / "disc.cue").string() << '\n';
        return 0;
    } catch (const KV_X& error) {
        std::cerr << "vcd_disc: engine error " << error.GetError() << ": " << error.what();
        // The file layer's errors carry their reason only in their code ("No free blocks": the disk is full).
        if (const std::string reason = FsErrorName(error.GetError()); reason != "Unknown error")
            std::cerr << ": " << reason;
        if (const auto* file = dynamic_cast<const FileError*>(&error); file && !file->GetPath().empty())
            std::cerr << ": " << HostPathOf(file->GetPath(), folder);
        std::cerr << '\n';
    } catch (const std::exception& error) {
        std::cerr << "vcd_disc: " << error.what() << '\n';
    }
    // Nothing of a failed run stays: the folder it made goes whole; in a folder that was there, the
    // source it linked or made and, once the build began, the volume folder (the formatter replaces an
    // earlier one as it starts; the image writer has taken its parts away). The build's log stays.
    std::error_code ignored;
    if (made) {
        std::filesystem::remove_all(folder, ignored);
    } else if (begun) {
        if (!inPlace) std::filesystem::remove(local, ignored);
        if (building)
            for (const char* volume : {"VCDVolume", "SVDVolume"})
                std::filesystem::remove_all(folder / "out" / volume, ignored);
    }
    return 1;
}
