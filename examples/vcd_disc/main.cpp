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
// Exit status 0 when the image was written; 1 on any error, printed with the file (the user's own paths
// for the engine's drive paths) and the reason, after which nothing of the run is left (a folder it made
// is removed, and in a folder that was there the earlier run's disc.bin, disc.cue, volume folder and
// source.mpg stay as they were; the build's log is the failed run's, it tells why); 2 on a wrong command
// line (the usage is printed).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "dvd/files/FileError.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/operations/io/SimpleAlert.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "examples/vcd_disc/VcdBinCue.h"
#include "examples/vcd_disc/VcdDisc.h"
#include "outside/win32/files/Drives.h"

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

// An engine text with the user's own paths for the paths on drive V: it names: the folder's source.mpg
// becomes the source as the user named it, any other path (running to the next blank, quote or
// bracket) its host path in the folder.
std::string UserPaths(std::string text, const std::filesystem::path& folder, const std::string& source) {
    for (std::size_t at = text.find_first_of("Vv"); at != std::string::npos;
         at = text.find_first_of("Vv", at)) {
        if (at + 2 >= text.size() || text[at + 1] != ':' || text[at + 2] != '\\' ||
            (at > 0 && std::isalnum(static_cast<unsigned char>(text[at - 1])))) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() &&
               std::string_view(" \t\n\"'()[],").find(text[end]) == std::string_view::npos)
            ++end;
        // A name's own colon ends it ("V:\source.mpg: the source ...").
        while (end > at + 3 && text[end - 1] == ':') --end;
        const std::string drivePath = text.substr(at, end - at);
        const std::string host = drivePath.size() == 13 && (drivePath.substr(3) == "source.mpg")
                                     ? source
                                     : HostPathOf(drivePath, folder);
        text.replace(at, end - at, host);
        at += host.size();
    }
    return text;
}

// The earlier run's volume folders and source.mpg, moved aside into a staging folder in the output
// folder while this run makes its own: a failed run puts them back as they were in place of its own, a
// successful one removes them. A staging folder found at the start is a run's that was killed: what it
// holds goes back first.
class EarlierRun {
public:
    // With source, the folder's source.mpg is the run's to replace (not the user's named source).
    EarlierRun(const std::filesystem::path& folder, bool source)
        : folder_(folder), aside_(folder / ".vcd_disc-earlier"), source_(source) {}

    // False when one cannot be moved; those already moved are back then.
    bool SetAside() {
        std::error_code error;
        if (std::filesystem::exists(aside_, error) && !PutBack()) return false;
        std::filesystem::create_directory(aside_, error);
        if (error) return false;
        for (const char* name : kNames) {
            if (!Ours(name)) continue;
            if (std::filesystem::symlink_status(folder_ / name, error).type() ==
                std::filesystem::file_type::not_found)
                continue;
            std::filesystem::create_directories((aside_ / name).parent_path(), error);
            std::filesystem::rename(folder_ / name, aside_ / name, error);
            if (error) {
                PutBack();
                return false;
            }
        }
        return true;
    }
    // Removes what this run made of them and puts the earlier ones back; the staging folder goes.
    bool PutBack() {
        std::error_code error;
        bool whole = true;
        for (const char* name : kNames) {
            if (!Ours(name)) continue;
            win32::RemoveHostTree((folder_ / name).string());
            if (std::filesystem::symlink_status(aside_ / name, error).type() ==
                std::filesystem::file_type::not_found)
                continue;
            std::filesystem::create_directories((folder_ / name).parent_path(), error);
            std::filesystem::rename(aside_ / name, folder_ / name, error);
            whole = whole && !error;
        }
        win32::RemoveHostTree(aside_.string());
        return whole && !error;
    }
    // The engine's files go with the named streams the file layer keeps beside them.
    void Discard() { win32::RemoveHostTree(aside_.string()); }

private:
    bool Ours(const char* name) const { return source_ || std::string_view(name) != "source.mpg"; }

    static constexpr const char* kNames[] = {"source.mpg", "out/VCDVolume", "out/SVDVolume"};
    std::filesystem::path folder_, aside_;
    bool source_;
};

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
    // Set when the named source is the folder's own source.mpg: it is read where it lies and stays.
    bool inPlace = false;
    const std::filesystem::path local = std::filesystem::absolute(folder) / "source.mpg";
    // The source as the user knows it, for the engine's words about V:\source.mpg.
    const std::string userSource =
        source.empty() ? local.string() : std::filesystem::absolute(source).string();
    std::optional<EarlierRun> earlier;
    try {
        if (!source.empty()) CheckSource(source);
        made = PrepareFolder(folder);
        folder = std::filesystem::absolute(folder);
        std::error_code same;
        inPlace = !source.empty() && std::filesystem::equivalent(source, local, same);
        // The earlier run's volume and source stay out of this run's way until it succeeds.
        earlier.emplace(folder, !inPlace);
        if (!earlier->SetAside()) {
            earlier.reset();
            throw std::runtime_error("cannot set aside the earlier run in " + folder.string());
        }
        if (source.empty()) {
            if (!vcddisc::MakeSampleSource(local.string(), svcd))
                throw std::runtime_error("ffmpeg could not make the source " + local.string());
        } else if (!inPlace) {
            // The engine reads the source through the mapped folder: a link to it, not a copy of it,
            // unless the folder's file system takes no links.
            std::error_code linked;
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
        earlier->Discard();
        std::cout << (svcd ? "Super Video CD written: " : "Video CD written: ")
                  << (folder / "disc.cue").string() << '\n';
        return 0;
    } catch (const KV_X& error) {
        std::cerr << "vcd_disc: engine error " << error.GetError() << ": "
                  << UserPaths(error.what(), folder, userSource);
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
    // source it linked or made and the volume folder it built give way to the earlier run's (the image
    // writer has taken its own parts away). The build's log stays.
    if (made) {
        win32::RemoveHostTree(folder.string());
    } else if (earlier) {
        earlier->PutBack();
    }
    return 1;
}
