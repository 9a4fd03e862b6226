// The image formatter tests' formatter of one kind (its only format folder is "VIDEO_TS", its format
// files come from a ring, the slots a kind must give do nothing) and the listing of an image tree.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dvd/image/formatters/Formatter.h"
#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/schemas/image/DirEntryEditor.h"

namespace imagetest {

class FormatterDouble final : public Image::Formatter {
public:
    FormatterDouble() : Image::Formatter(nullptr) {}
    void ReplanVolume(DREditor&, Image::FileDescriptor&) override {}
    void PrepareVolume(DREditor&, Image::ImageSink&, Image::FileDescriptor&) override {}
    void WriteVolume() override {}
    void CompletePlan() override {}
    void RelinkTitles(DREditor&, Image::FileDescriptor&, Image::NameMap&) override {}
    void AddDiscSessionFiles(DREditor&, Image::FileDescriptor&, Image::NameMap&) override {}
    void GetFormatFolders(std::set<std::string>& folders) override { folders = {"VIDEO_TS"}; }
    // Records `value` and hands out the ring.
    void GetFormatFileStream(CountedPtr<rt_stream>& out, Image::DirEntry&, uint32_t value) override {
        values.push_back(value);
        out = formatStream;
    }
    std::string GetDiscKindName() override { return "TEST"; }

    CountedPtr<rt_stream> formatStream{new ring_rt_stream(4096)};
    std::vector<uint32_t> values;
};

// One image entry as the tests look at it.
struct Listed {
    bool folder = false;
    bool hidden = false;
    std::string pathname;
    bool operator==(const Listed&) const = default;
};
using Listing = std::map<std::string, Listed>;

inline void PrintTo(const Listed& entry, std::ostream* out) {
    *out << (entry.folder ? "folder" : "file") << (entry.hidden ? " hidden " : " ") << entry.pathname;
}

// Every entry below `top`, at every depth, by its path below `top`.
inline Listing ListEntries(Image::DirEntry top) {
    Listing listing;
    std::vector<std::pair<std::string, Image::DirEntryArray>> walk{{"", top.GetEntries()}};
    while (!walk.empty()) {
        auto [prefix, list] = walk.back();
        walk.pop_back();
        for (uint32_t i = 0; i < list.GetCount(); ++i) {
            Image::DirEntry entry = list.GetEntry(i);
            std::string name;
            entry.GetName(&name);
            listing[prefix + name] = Listed{entry.GetIsDirectory(), entry.GetHidden(), entry.GetPathname()};
            if (entry.GetIsDirectory()) walk.emplace_back(prefix + name + "\\", entry.GetEntries());
        }
    }
    return listing;
}

} // namespace imagetest
