// The image cache's loaders: the abstract loader, the table of images the host registers one by
// one, loaders made of three host callbacks, and the registry that chooses among them. No lock of
// their own: the C interface calls them under its mutex.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "title/imagecache/ImageTicket.h"

namespace Lumaret {

// Answers for image names; pixels are 32-bit, bytes B, G, R, A, `height` rows of `width` pixels,
// row r at pixels + r × stride bytes.
class ImageLoader {
public:
    virtual bool CanLoad(const char* name) = 0;
    // 0 on success.
    virtual int32_t GetImageSize(const char* name, int32_t* width, int32_t* height) = 0;
    // 0 on success; values 1 and 2 are 0 for the image's top-left corner.
    virtual int32_t LoadImage(const char* name, int32_t value1, int32_t value2, int32_t width, int32_t height,
                              uint8_t* pixels, int32_t stride) = 0;
    virtual ~ImageLoader() = default;
};

} // namespace Lumaret

namespace imagecache {

// Host callbacks (only the low byte of can-load's answer counts; the others answer 0 on success).
using CanLoadCallback = int32_t (*)(const char* name, void* user);
using SizeCallback = int32_t (*)(const char* name, int32_t* width, int32_t* height, void* user);
// The loader's values with pixel address and stride moved to the front.
using LoadCallback = int32_t (*)(const char* name, uint8_t* pixels, int32_t stride, int32_t value1,
                                 int32_t value2, int32_t width, int32_t height, void* user);

// Result codes of the loaders.
inline constexpr int32_t kLoaderImageMissing = -1;
inline constexpr int32_t kLoaderNoLoader = -30;

// The images the host registered by name, each with its load callback, user value and size.
class RegisteredImageLoader final : public virtual Lumaret::ImageLoader {
public:
    // The process-wide table, made at its first use.
    static RegisteredImageLoader& Instance();

    bool CanLoad(const char* name) override;
    // The stored size (each through a non-null pointer) and 0; 0s and -1 for an unknown name.
    int32_t GetImageSize(const char* name, int32_t* width, int32_t* height) override;
    // -1 for an unknown name, a null pixel address or a null callback; else the callback's answer.
    int32_t LoadImage(const char* name, int32_t value1, int32_t value2, int32_t width, int32_t height,
                      uint8_t* pixels, int32_t stride) override;

    // False, changing nothing, for a name already registered, a side below 1 or a null callback.
    bool Register(const char* name, LoadCallback load, void* user, int32_t width, int32_t height);
    void Unregister(const char* name);
    bool IsRegistered(const char* name);
    // Releases every name (at unload, and between tests).
    void Clear();

private:
    struct Record {
        LoadCallback load = nullptr;
        void* user = nullptr;
        int32_t width = 0;
        int32_t height = 0;
    };
    struct NameLess {
        bool operator()(const NameString& a, const NameString& b) const { return a.Less(b); }
    };
    const Record* Find(const char* name);
    std::map<NameString, Record, NameLess> images_;
};

// A loader of three host callbacks and a user value.
class CallbackLoader final : public virtual Lumaret::ImageLoader {
public:
    // Null unless all three callbacks are given.
    static CallbackLoader* Create(CanLoadCallback canLoad, SizeCallback size, LoadCallback load, void* user);

    bool CanLoad(const char* name) override;
    int32_t GetImageSize(const char* name, int32_t* width, int32_t* height) override;
    int32_t LoadImage(const char* name, int32_t value1, int32_t value2, int32_t width, int32_t height,
                      uint8_t* pixels, int32_t stride) override;

private:
    CallbackLoader(CanLoadCallback canLoad, SizeCallback size, LoadCallback load, void* user)
        : canLoad_(canLoad), size_(size), load_(load), user_(user) {}
    CanLoadCallback canLoad_;
    SizeCallback size_;
    LoadCallback load_;
    void* user_;
};

// The registry: answers with the registered images first, then the loaders from the newest to the
// oldest; -30 when none knows the name. It never destroys a loader.
class MasterLoader final : public virtual Lumaret::ImageLoader {
public:
    MasterLoader();
    static MasterLoader& Instance();

    bool CanLoad(const char* name) override;
    int32_t GetImageSize(const char* name, int32_t* width, int32_t* height) override;
    int32_t LoadImage(const char* name, int32_t value1, int32_t value2, int32_t width, int32_t height,
                      uint8_t* pixels, int32_t stride) override;

    // The new entry's identifier (they start at 1 and are never reused); 0 for a null loader.
    int32_t Add(Lumaret::ImageLoader* loader);
    Lumaret::ImageLoader* Find(int32_t identifier) const;
    // 0, or -30 for an identifier not registered; the loader is not destroyed.
    int32_t Remove(int32_t identifier);

private:
    Lumaret::ImageLoader* Choose(const char* name);
    struct Entry {
        Lumaret::ImageLoader* loader;
        int32_t identifier;
    };
    std::vector<Entry> entries_;
    int32_t nextIdentifier_ = 1;
};

} // namespace imagecache
