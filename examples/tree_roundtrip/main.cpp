// Example: saves a project tree in the tree text format, reads it back, checks it and prints the text.
//
//   tree_roundtrip [file]     (default: sample_project.txt in the current folder)
//
// Exit status 0 when the tree read back equals the tree built, 1 otherwise or on an error.
#include <cstdint>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "dvd/platform/text/NameAtom.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeText.h"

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
        const bool equal = built->GetNameText() == read->GetNameText() &&
                           ConstAVTreeRef(built.Get()).Equals(ConstAVTreeRef(read.Get()));
        std::cout << (equal ? "round trip: the tree read equals the tree built\n"
                            : "round trip: the tree read DIFFERS from the tree built\n");
        return equal ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "tree_roundtrip: " << error.what() << '\n';
        return 1;
    }
}
