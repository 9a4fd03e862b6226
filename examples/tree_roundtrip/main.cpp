// Example: saves a project tree in the tree text format, reads it back, checks it and prints the text;
// then saves it as a binary (Huffman-coded) project file through the engine's file layer on drive P:,
// which maps to the text file's folder, and reads that back too.
//
//   tree_roundtrip [file]     (default: sample_project.txt in the current folder)
//
// Exit status 0 when both trees read back equal the tree built, 1 otherwise or on an error.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/WinFileSystems.h"
#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/tree/AVTree.h"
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

// Writes the project as the engine saves projects (binary, through a 128 KiB write buffer) to
// P:\sample_project.dvd, reads it back and answers whether it equals the tree built.
bool BinaryRoundTrip(const NodePtr& built, const std::string& textPath) {
    constexpr int32_t kBuffer = 0x20000;
    win32::DriveConfig drive;
    drive.hostFolder = std::filesystem::absolute(textPath).parent_path().string();
    drive.label = "SAMPLE";
    if (!win32::MapDrive('P', drive)) {
        std::cerr << "tree_roundtrip: cannot map drive P: to " << drive.hostFolder << '\n';
        return false;
    }
    InstallWindowsFileSystems();
    FileSpec spec("P:\\sample_project.dvd");
    {
        universal_file_rt_stream file(&spec, 48); // create, truncate
        buffered_rt_stream buffered(&file, 0, kBuffer);
        WriteAVTreeBinary(buffered, *built);
    }
    universal_file_rt_stream file("P:\\sample_project.dvd", 8);
    buffered_rt_stream buffered(&file, kBuffer, 0);
    const NodePtr read(ReadAVTreeBinary(buffered));
    const bool equal = read && SameTree(built, read);
    std::cout << "binary project file: " << spec.GetSize() << " bytes at "
              << (std::filesystem::path(drive.hostFolder) / "sample_project.dvd").string() << '\n'
              << (equal ? "binary round trip: the tree read equals the tree built\n"
                        : "binary round trip: the tree read DIFFERS from the tree built\n");
    return equal;
}

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "sample_project.txt";
    try {
        const NodePtr built = BuildProject();
        {
            std::ofstream file(path);
            file << *built << '\n';
            if (!file) {
                std::cerr << "tree_roundtrip: cannot write " << path << '\n';
                return 1;
            }
        }

        std::ifstream file(path);
        if (!file) {
            std::cerr << "tree_roundtrip: cannot read " << path << '\n';
            return 1;
        }
        const NodePtr read(ParseAVTreeText(file));

        std::cout << *read << '\n';
        const bool equal = SameTree(built, read);
        std::cout << (equal ? "round trip: the tree read equals the tree built\n"
                            : "round trip: the tree read DIFFERS from the tree built\n");
        const bool binaryEqual = BinaryRoundTrip(built, path);
        return equal && binaryEqual ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "tree_roundtrip: " << error.what() << '\n';
        return 1;
    }
}
