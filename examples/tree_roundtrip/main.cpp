// Example: saves a project tree in the tree text format, reads it back, checks it and prints the text;
// then saves it as a binary (Huffman-coded) project file through the engine's file layer on drive P:,
// which maps to the text file's folder, and reads that back too.
//
//   tree_roundtrip [file]     (default: sample_project.txt in the current folder)
//   tree_roundtrip --help
//
// The binary file is sample_project.dvd beside the text file. Each file is written under its name with
// ".part" added, and both are moved into place once both are whole, so a write of either that fails (a
// full disk, a read-only folder) leaves neither of this run's files, and the files of an earlier run stay
// as they were.
//
// Exit status 0 when both trees read back equal the tree built; 1 when one differs or on an error
// (printed with the file and the system's reason); 2 on a wrong command line (the usage is printed).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/WinFileSystems.h"
#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/tree/formats/TreeText.h"
#include "outside/win32/files/Drives.h"

namespace {

void AddString(AVTreeMultiNode& parent, const char* name, const std::string& value, uint16_t format = 0) {
    parent.AddChild(new AVTreeLeaf(InternName(name), value, format));
}
void AddInt(AVTreeMultiNode& parent, const char* name, uint32_t value, uint16_t format = 0) {
    parent.AddChild(new AVTreeLeaf(InternName(name), value, format));
}

// A project as the authoring layer keeps one: an overview, the volume, tracks with their chapter points
// and a menu palette. Every scalar storage class and every text form of a value appears once at least.
NodePtr BuildProject() {
    NodePtr root(new AVTree(InternName("Project")));
    AVTree& project = *root.AsTree();

    AVTree& overview = *project.NewChildTree("Overview");
    AddString(overview, "Title", "Summer at the lake");
    AddString(overview, "Notes", "Cut \"B\" roll\tfirst\nthen titles");
    AddInt(overview, "Version", 3);
    overview.AddChild(new AVTreeLeaf(InternName("Modified"), true));
    overview.AddChild(new AVTreeLeaf(InternName("Created"), uint64_t{1096588800}));

    AVTree& volume = *project.NewChildTree("Volume");
    AddString(volume, "Label", "SUMMER_LAKE");
    volume.AddChild(new AVTreeLeaf(InternName("Capacity"), uint64_t{4700000000}));
    volume.AddChild(new AVTreeLeaf(InternName("Serial"), uint64_t{0x1234abcd5678ef90}, kFormatHex));
    AddInt(volume, "Layers", 1);

    AVTreeArray& tracks = *project.NewChildArray("Tracks");
    const char* const names[] = {"Arrival", "Boat trip", "Fireworks"};
    const double durations[] = {95.48, 312.0, 61.5};
    for (int i = 0; i < 3; ++i) {
        AVTree& track = *tracks.NewChildTree();
        AddString(track, "Name", names[i]);
        track.AddChild(new AVTreeLeaf(InternName("Duration"), durations[i]));
        track.AddChild(new AVTreeLeaf(InternName("FrameRate"), 29.97));
        AddInt(track, "StreamFlags", 0x1f - static_cast<uint32_t>(i), kFormatHex);
        AddInt(track, "AudioMask", 0x5u << i, kFormatBinary);
        AVTreeArray& chapters = *track.NewChildArray("Chapters");
        for (uint32_t frame = 0; frame < 3; ++frame) {
            chapters.AddChild(new AVTreeLeaf(NameAtom(), frame * 900 * static_cast<uint32_t>(i + 1)));
        }
    }

    AVTree& menu = *project.NewChildTree("Menu");
    AVTreeArray& palette = *menu.NewChildArray("Palette");
    for (uint32_t colour : {0x108080u, 0xeb8080u, 0x286df0u, 0x5151f0u}) {
        palette.AddChild(new AVTreeLeaf(NameAtom(), colour, kFormatHex));
    }
    const std::string thumbnail = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n', '\0', '\0', '\0', '\r'};
    AddString(menu, "Thumbnail", thumbnail, kFormatHex);
    menu.AddChild(new AVTreeLeaf(InternName("Opacity"), 0.75));
    return root;
}

} // namespace

bool SameTree(const NodePtr& a, const NodePtr& b) {
    return a->GetNameText() == b->GetNameText() && ConstAVTreeRef(a.Get()).Equals(ConstAVTreeRef(b.Get()));
}

// Moves a finished ".part" file into place; false (with the reason printed) when it cannot.
bool MoveIntoPlace(const std::string& part, const std::string& path) {
    if (std::rename(part.c_str(), path.c_str()) == 0) return true;
    std::cerr << "tree_roundtrip: cannot write " << path << ": " << std::strerror(errno) << '\n';
    std::remove(part.c_str());
    return false;
}

// Writes the project as the engine saves projects (binary, through a 128 KiB write buffer) to
// P:\sample_project.dvd, moves it and the whole text file (written to textPart) into place, reads the
// binary back and answers whether it equals the tree built. A failed write leaves neither file: its
// error is printed with the host path, and the text's part goes too.
bool BinaryRoundTrip(const NodePtr& built, const std::string& textPath, const std::string& textPart) {
    constexpr int32_t kBuffer = 0x20000;
    win32::DriveConfig drive;
    drive.hostFolder = std::filesystem::absolute(textPath).parent_path().string();
    drive.label = "SAMPLE";
    if (!win32::MapDrive('P', drive)) {
        std::cerr << "tree_roundtrip: cannot map drive P: to " << drive.hostFolder << '\n';
        std::remove(textPart.c_str());
        return false;
    }
    InstallWindowsFileSystems();
    const std::string host = (std::filesystem::path(drive.hostFolder) / "sample_project.dvd").string();
    const std::string hostPart = host + ".part";
    try {
        FileSpec part("P:\\sample_project.dvd.part");
        {
            universal_file_rt_stream file(&part, 48); // create, truncate
            buffered_rt_stream buffered(&file, 0, kBuffer);
            WriteAVTreeBinary(buffered, *built);
        }
    } catch (const KV_X& error) {
        // The file layer's errors carry their reason only in their code ("No free blocks": the disk is full).
        const std::string reason = FsErrorName(error.GetError());
        std::cerr << "tree_roundtrip: cannot write " << host << ": " << error.what() << " "
                  << error.GetError() << (reason != "Unknown error" ? ": " + reason : std::string()) << '\n';
        std::remove(hostPart.c_str());
        std::remove(textPart.c_str());
        return false;
    }
    if (!MoveIntoPlace(textPart, textPath)) {
        std::remove(hostPart.c_str());
        return false;
    }
    if (!MoveIntoPlace(hostPart, host)) return false;
    FileSpec spec("P:\\sample_project.dvd");
    universal_file_rt_stream file("P:\\sample_project.dvd", 8);
    buffered_rt_stream buffered(&file, kBuffer, 0);
    const NodePtr read(ReadAVTreeBinary(buffered));
    const bool equal = read && SameTree(built, read);
    std::cout << "binary project file: " << spec.GetSize() << " bytes at " << host << '\n'
              << (equal ? "binary round trip: the tree read equals the tree built\n"
                        : "binary round trip: the tree read DIFFERS from the tree built\n");
    return equal;
}

// Writes the tree's text to `part`, which stands for `path` until the binary file is whole too; false
// (with the file and the reason printed, and no part left) when it cannot.
bool WriteText(const NodePtr& built, const std::string& path, const std::string& part) {
    errno = 0;
    std::ofstream file(part);
    if (file) {
        file << *built << '\n';
        file.close();
    }
    if (!file) {
        const int error = errno;
        std::cerr << "tree_roundtrip: cannot write " << path << ": "
                  << (error != 0 ? std::strerror(error) : "the write failed") << '\n';
        std::remove(part.c_str());
        return false;
    }
    return true;
}

const char kUsage[] =
    "usage: tree_roundtrip [file]\n"
    "Writes a sample project tree as text to the file (default: sample_project.txt) and as\n"
    "a binary project file sample_project.dvd beside it, reads both back and checks them.\n";

int main(int argc, char** argv) {
    if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::cerr << "tree_roundtrip: " << (argc > 2 ? "more than one file" : "unknown option ")
                  << (argc > 2 ? "" : argv[1]) << '\n'
                  << kUsage;
        return 2;
    }
    const std::string path = argc > 1 ? argv[1] : "sample_project.txt";
    const std::string part = path + ".part";
    try {
        const NodePtr built = BuildProject();
        if (!WriteText(built, path, part)) return 1;

        std::ifstream file(part);
        if (!file) {
            std::cerr << "tree_roundtrip: cannot read " << path << ": " << std::strerror(errno) << '\n';
            std::remove(part.c_str());
            return 1;
        }
        const NodePtr read(ParseAVTreeText(file));

        std::cout << *read << '\n';
        const bool equal = SameTree(built, read);
        std::cout << (equal ? "round trip: the tree read equals the tree built\n"
                            : "round trip: the tree read DIFFERS from the tree built\n");
        const bool binaryEqual = BinaryRoundTrip(built, path, part);
        return equal && binaryEqual ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "tree_roundtrip: " << error.what() << '\n';
        std::remove(part.c_str()); // there only when the run stopped before both files were whole
        return 1;
    }
}
