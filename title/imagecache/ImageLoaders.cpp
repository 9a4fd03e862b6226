// The image cache's loaders and the registry that chooses among them.
#include "title/imagecache/ImageLoaders.h"

#include <algorithm>

#include "outside/nethrin/Nethrin.h"

namespace imagecache {

// ---- Registered images

RegisteredImageLoader& RegisteredImageLoader::Instance() {
    // Being on the heap, the table has no destructor run at exit, so code running late in shutdown
    // can still use the reference.
    static RegisteredImageLoader* table = new RegisteredImageLoader; // kept until the process ends
    return *table;
}

const RegisteredImageLoader::Record* RegisteredImageLoader::Find(const char* name) {
    // Register and Unregister build their keys the same way, so all three agree on which names are
    // equal. The returned record stays put while other names come and go, until its own name is
    // unregistered or the table is cleared.
    const NameString key(NethrinPlainStringOf(name), NameString::Made{});
    const auto it = images_.find(key);
    return it != images_.end() ? &it->second : nullptr;
}

bool RegisteredImageLoader::CanLoad(const char* name) {
    return Find(name) != nullptr;
}

int32_t RegisteredImageLoader::GetImageSize(const char* name, int32_t* width, int32_t* height) {
    const Record* record = Find(name);
    if (width != nullptr) *width = record != nullptr ? record->width : 0;
    if (height != nullptr) *height = record != nullptr ? record->height : 0;
    return record != nullptr ? 0 : kLoaderImageMissing;
}

int32_t RegisteredImageLoader::LoadImage(const char* name, int32_t value1, int32_t value2, int32_t width,
                                         int32_t height, uint8_t* pixels, int32_t stride) {
    const Record* record = Find(name);
    if (record == nullptr || pixels == nullptr || record->load == nullptr) return kLoaderImageMissing;
    // The callback gets the width and height the caller asked for, not the registered size.
    return record->load(name, pixels, stride, value1, value2, width, height, record->user);
}

bool RegisteredImageLoader::Register(const char* name, LoadCallback load, void* user, int32_t width,
                                     int32_t height) {
    if (load == nullptr || width < 1 || height < 1) return false;
    NameString key(NethrinPlainStringOf(name), NameString::Made{});
    // emplace leaves an existing entry untouched and reports false, so the first registration of a
    // name holds until Unregister removes it.
    return images_.emplace(key, Record{load, user, width, height}).second;
}

void RegisteredImageLoader::Unregister(const char* name) {
    // Erasing by key does nothing for an unknown name.
    images_.erase(NameString(NethrinPlainStringOf(name), NameString::Made{}));
}

bool RegisteredImageLoader::IsRegistered(const char* name) {
    return CanLoad(name);
}

void RegisteredImageLoader::Clear() {
    images_.clear();
}

// ---- Callback loaders

CallbackLoader* CallbackLoader::Create(CanLoadCallback canLoad, SizeCallback size, LoadCallback load,
                                       void* user) {
    // The constructor is private, so this check is what lets the methods below call the three
    // pointers without testing them.
    if (canLoad == nullptr || size == nullptr || load == nullptr) return nullptr;
    return new CallbackLoader(canLoad, size, load, user);
}

bool CallbackLoader::CanLoad(const char* name) {
    // An answer of 0x100 therefore means no, and 0x101 means yes.
    return (canLoad_(name, user_) & 0xFF) != 0;
}

int32_t CallbackLoader::GetImageSize(const char* name, int32_t* width, int32_t* height) {
    return size_(name, width, height, user_);
}

int32_t CallbackLoader::LoadImage(const char* name, int32_t value1, int32_t value2, int32_t width,
                                  int32_t height, uint8_t* pixels, int32_t stride) {
    return load_(name, pixels, stride, value1, value2, width, height, user_);
}

// ---- The registry

MasterLoader::MasterLoader() {
    // Room for 32 entries without reallocating; it is not a limit.
    entries_.reserve(32);
}

MasterLoader& MasterLoader::Instance() {
    static MasterLoader* registry = new MasterLoader; // kept until the process ends
    return *registry;
}

// Asks again on every call and remembers nothing, so a size query and the load after it can reach
// different loaders if registrations change in between.
Lumaret::ImageLoader* MasterLoader::Choose(const char* name) {
    RegisteredImageLoader& images = RegisteredImageLoader::Instance();
    if (images.CanLoad(name)) return &images;
    // Add appends at the end, so walking backwards lets a newer loader override an older one that
    // accepts the same name.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->loader != nullptr && it->loader->CanLoad(name)) return it->loader;
    return nullptr;
}

bool MasterLoader::CanLoad(const char* name) {
    return Choose(name) != nullptr;
}

int32_t MasterLoader::GetImageSize(const char* name, int32_t* width, int32_t* height) {
    Lumaret::ImageLoader* loader = Choose(name);
    // The chosen loader's own result passes through unchanged; there is no second try with an
    // older loader if it fails.
    return loader != nullptr ? loader->GetImageSize(name, width, height) : kLoaderNoLoader;
}

int32_t MasterLoader::LoadImage(const char* name, int32_t value1, int32_t value2, int32_t width,
                                int32_t height, uint8_t* pixels, int32_t stride) {
    Lumaret::ImageLoader* loader = Choose(name);
    return loader != nullptr ? loader->LoadImage(name, value1, value2, width, height, pixels, stride)
                             : kLoaderNoLoader;
}

int32_t MasterLoader::Add(Lumaret::ImageLoader* loader) {
    if (loader == nullptr) return 0;
    // The entry and the answer carry the same number, and the counter moves on afterwards: the
    // first two calls give 1 and 2, and after removing 2 the next gives 3. A null loader uses up
    // no number.
    entries_.push_back({loader, nextIdentifier_});
    return nextIdentifier_++;
}

Lumaret::ImageLoader* MasterLoader::Find(int32_t identifier) const {
    for (const Entry& e : entries_)
        if (e.identifier == identifier) return e.loader;
    return nullptr;
}

int32_t MasterLoader::Remove(int32_t identifier) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& e) { return e.identifier == identifier; });
    if (it == entries_.end()) return kLoaderNoLoader;
    // erase keeps the remaining entries in order, which Choose depends on; filling the hole with
    // the last entry would change which loader wins.
    entries_.erase(it);
    return 0;
}

} // namespace imagecache
