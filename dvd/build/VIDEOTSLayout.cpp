// The build's title-set layout in its least form: entries by name with their title-set numbers.
#include "dvd/build/VIDEOTSLayout.h"

#include "dvd/build/VolumeTree.h"
#include "dvd/tree/diagnostics/KV_X.h"

int32_t VIDEOTSLayout::VTS::GetNumber() const {
    if (number_ == kUnassigned) ThrowDVDErrMsg(-1, "VIDEOTSLayout not ready.");
    return number_;
}

VIDEOTSLayout::VIDEOTSLayout() : manager_(std::string(), 0) {}

VIDEOTSLayout::VTS& VIDEOTSLayout::GetOrCreate(const std::string& name) {
    return entries_.try_emplace(name, name).first->second;
}

VIDEOTSLayout::VTS& VIDEOTSLayout::Get(const std::string& name) {
    const auto it = entries_.find(name);
    if (it == entries_.end()) ThrowDVDErrMsg(-1, "VIDEOTSLayout::VTS not found.");
    return it->second;
}

VIDEOTSLayout::VTS& VIDEOTSLayout::GetByNumber(int32_t number) {
    if (number == 0) return manager_;
    for (auto& [name, entry] : entries_)
        if (entry.HasNumber() && entry.GetNumber() == number) return entry;
    ThrowDVDErrMsg(-1, "VIDEOTSLayout::VTS not found.");
}

void VIDEOTSLayout::NumberFromVolume(const CVolumeNode& volume) {
    int32_t number = 0;
    for (const CVTSNode& titleSet : volume.TitleSets()) GetOrCreate(titleSet.Name()).SetNumber(++number);
}
