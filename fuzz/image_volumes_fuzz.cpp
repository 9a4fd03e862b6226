// libFuzzer target of the ISO 9660, Joliet and UDF volume readers: the input describes a disc image, which is
// mounted as volume types 6, 15 and 10 and walked (listings, lookups, walks up to the root, file reads,
// extended attributes). Every failure must come back as a code; nothing may read outside the image, crash or
// keep walking for ever.
//
// Input: one byte choosing the sector layout (0 plain 2048-byte sectors, 1 frames of 12 + 2048 + 4 bytes,
// 2 sectors of 6 + 2048 bytes), then chunks of a 16-bit little-endian logical sector number (below 4096)
// and the 2048 bytes of that sector (a short last chunk is zero-padded). Sectors no chunk names are zero.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/files/api/fsapi/BaseExtAttr.h"
#include "dvd/files/api/fsapi/BaseFileChannel.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/dvd/udf/UdfVolume.h"
#include "dvd/files/api/fsapi/iso9660/Iso9660DirEntry.h"
#include "dvd/files/api/fsapi/iso9660/Iso9660Volume.h"
#include "dvd/platform/io/FileStreams.h"

namespace {

constexpr std::size_t kFuzzSector = 2048;
constexpr uint32_t kFuzzMaxSectors = 4096;
// Bytes read from each file. The walk itself has no bound of entries: each folder (by where its data
// lies) is listed once, whole, so a reader that is slow on a long folder or a cycle shows here.
constexpr uint32_t kFuzzReadBytes = 4096;

std::string BuildImage(const uint8_t* data, std::size_t size) {
    if (size == 0) return std::string();
    const uint8_t layout = data[0] % 3;
    const std::size_t header = layout == 1 ? 12 : layout == 2 ? 6 : 0;
    const std::size_t trailer = layout == 1 ? 4 : 0;
    std::vector<std::string> sectors;
    for (std::size_t at = 1; at + 2 <= size; at += 2 + kFuzzSector) {
        const uint32_t number = (data[at] | (data[at + 1] << 8)) % kFuzzMaxSectors;
        if (sectors.size() <= number) sectors.resize(number + 1, std::string(kFuzzSector, '\0'));
        const std::size_t length = std::min(kFuzzSector, size - at - 2);
        sectors[number].replace(0, length, reinterpret_cast<const char*>(data + at + 2), length);
    }
    std::string image;
    for (const std::string& sector : sectors) {
        image.append(header, '\0');
        image += sector;
        image.append(trailer, '\0');
    }
    return image;
}

// Creates entries of the volume's kind, all quiet.
template <class Entry> BASE_DIR_ENTRY* NewQuietEntry() {
    auto* entry = new Entry();
    entry->addReference();
    entry->setQuiet(true);
    return entry;
}

// Walks up from the entry to the root as the path walk does: 33 steps at most, each parent a new entry.
template <class Entry> void WalkUp(BASE_DIR_ENTRY* entry) {
    BASE_DIR_ENTRY* current = entry;
    bool owned = false;
    for (int step = 0; step < 33; ++step) {
        bool root = false;
        if (current->isRoot(&root) != kFsNoError || root) break;
        BASE_DIR_ENTRY* parent = NewQuietEntry<Entry>();
        const int32_t rc = current->getParent(parent);
        if (owned) FsReleaseObject(current);
        current = parent;
        owned = true;
        if (rc != kFsNoError) break;
    }
    if (owned) FsReleaseObject(current);
}

// `firstChild`: the index of a folder's first entry that is neither the folder nor its parent.
template <class Entry> void Walk(BASE_VOLUME* volume, int32_t firstChild) {
    std::deque<BASE_DIR_ENTRY*> folders;
    BASE_DIR_ENTRY* root = NewQuietEntry<Entry>();
    if (volume->getRootDir(root) == kFsNoError) {
        folders.push_back(root);
    } else {
        FsReleaseObject(root);
    }
    std::set<uint64_t> listed;
    std::vector<uint8_t> bytes(kFuzzReadBytes);
    while (!folders.empty()) {
        BASE_DIR_ENTRY* folder = folders.front();
        folders.pop_front();
        uint64_t location = 0;
        if (folder->getMediaByteLocation(&location) != kFsNoError || !listed.insert(location).second) {
            FsReleaseObject(folder);
            continue;
        }
        BASE_DIR_ENTRY* found = NewQuietEntry<Entry>();
        (void)folder->lookup("VIDEO_TS.IFO", found, 0);
        FsReleaseObject(found);
        for (int32_t index = 0;; ++index) {
            BASE_DIR_ENTRY* child = NewQuietEntry<Entry>();
            BASE_DIR_ENTRY* const one[1] = {child};
            int32_t count = 1;
            if (folder->getEntries(index, &count, one) != kFsNoError || count != 1) {
                FsReleaseObject(child);
                break;
            }
            char name[256];
            (void)child->getName(name, sizeof name);
            bool directory = false;
            (void)child->isDirectory(&directory);
            WalkUp<Entry>(child);
            BASE_EXT_ATTR* attribute = nullptr;
            if (auto* udfChild = dynamic_cast<UDF_DIR_ENTRY*>(child)) {
                auto* udfAttribute = new UDF_EXT_ATTR();
                udfAttribute->addReference();
                udfAttribute->setQuiet(true);
                attribute = udfAttribute;
                BASE_EXT_ATTR* attributes[1] = {attribute};
                int32_t attributeCount = 1;
                if (udfChild->getEAEntries(0, &attributeCount, attributes) == kFsNoError &&
                    attributeCount == 1) {
                    uint32_t got = 0;
                    (void)attribute->read(bytes.data(), kFuzzReadBytes, &got);
                }
                FsReleaseObject(attribute);
            }
            BASE_FILE_CHANNEL* channel = nullptr;
            uint32_t granted = 0;
            if (!directory && child->open(1, &channel, &granted) == kFsNoError && channel != nullptr) {
                channel->addReference();
                channel->setQuiet(true);
                uint32_t got = 0;
                (void)channel->read(bytes.data(), kFuzzReadBytes, &got, 0, nullptr);
                FsReleaseObject(channel);
            }
            // A folder that names an ancestor is passed over when its turn comes.
            if (directory && index >= firstChild) {
                folders.push_back(child);
            } else {
                FsReleaseObject(child);
            }
        }
        FsReleaseObject(folder);
    }
    for (BASE_DIR_ENTRY* left : folders) FsReleaseObject(left);
}

template <class Volume, class Entry> void MountAndWalk(rt_stream* stream, int32_t firstChild) {
    auto* volume = new Volume(stream);
    volume->addReference();
    volume->setQuiet(true);
    if (volume->mount() == kFsNoError) Walk<Entry>(volume, firstChild);
    FsReleaseObject(volume);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string image = BuildImage(data, size);
    std::istringstream in(image);
    ios_rt_stream stream(&in, nullptr);
    // The descriptor checks print to standard output; the fuzzer's own output matters here.
    static const bool silenced = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)silenced;
    MountAndWalk<DVD_VOLUME, DVD_DIR_ENTRY>(&stream, 2);
    MountAndWalk<JOLIET_VOLUME, JOLIET_DIR_ENTRY>(&stream, 2);
    MountAndWalk<UDF_VOLUME, UDF_DIR_ENTRY>(&stream, 1);
    return 0;
}
