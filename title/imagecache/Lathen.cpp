// Lathen, the image cache: its exports over the image cache, the loader registry and the
// registered-image table. ELF symbols carry no ordinals: the export names are the library's dynamic
// symbols, and the table win32_ordinal_exports of LathenOrdinals.cpp lists {ordinal, name, address}
// for the module stand-in's GetProcAddress by ordinal.
#include "title/imagecache/Lathen.h"

#include <limits>

#include "outside/morlane/Morlane.h"
#include "title/imagecache/ImageCache.h"
#include "title/imagecache/StepKinds.h"

// Turns C calls into work on one process-wide cache. A picture request becomes a ticket of steps
// through PictureTicket, the cache answers it with a layer, and IMReturnImage hands that layer
// back. Most work reaches the cache through Cache(), which makes one when there is none; IMGoAway
// and IMGetImageWidthAndHeight read g_cache directly and leave a missing cache missing. Exports
// call one another while they hold the mutex, so it has to be re-entrant.
#define LATHEN_API extern "C" __attribute__((visibility("default")))

using namespace imagecache;

namespace {

// Read and changed only inside a Locked scope. Null until the first use and again after IMGoAway.
ImageCacheT* g_cache = nullptr;

// The one mutex, made by the first call (a function-local static: two first calls make one).
morlane::SysHandle Mutex() {
    static const morlane::SysHandle mutex = morlane::SysCreateMutex();
    return mutex;
}

// Holds the mutex for one export; without a mutex the exports run unlocked.
class Locked {
public:
    Locked() : mutex_(Mutex()) {
        // locks_ records a lock that was really taken, so the destructor never unlocks a mutex
        // that failed to lock.
        if (mutex_ != 0 && morlane::SysLockMutex(mutex_) != 0) locks_ = 1;
    }
    ~Locked() {
        if (locks_ != 0) morlane::SysUnlockMutex(mutex_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    morlane::SysHandle mutex_;
    int32_t locks_ = 0;
};

// The cache, made when there is none.
ImageCacheT* Cache() {
    // IMComeback returns 0 both when a cache was already there and when making one failed, so its
    // result says nothing here and g_cache is read instead. The caller must hold a Locked of its
    // own, or another thread could destroy the cache before it is used.
    IMComeback();
    return g_cache;
}

// The picture of the ticket; 0 when it cannot be had.
IMLayer Picture(const char* name, const Region& section, bool scaled, int32_t width, int32_t height,
                int32_t key) {
    Locked locked;
    ImageCacheT* cache = Cache();
    if (cache == nullptr) return nullptr;
    ImageData data;
    return cache->Get(PictureTicket(name, section, scaled, width, height, key), &data) ? data.layer : nullptr;
}

// The bounds are 0 and only the infinite flags are set: intersected with an extent of 640 by 480
// it becomes [0,640) by [0,480), so the picture's size need not be known here.
Region Infinite() {
    return Region(true);
}

Region SectionOf(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return Region(RangeOf(left, right), RangeOf(top, bottom), false);
}

int32_t Span(const Range& r) {
    return r.hi > r.lo ? r.hi - r.lo : 0;
}

} // namespace

LATHEN_API IMLayer IMGetImage(const char* name) {
    return Picture(name, Infinite(), false, 0, 0, 0);
}

LATHEN_API IMLayer IMGetImageSection(const char* name, const IMRect* rect) {
    // Refused before the mutex is taken or a cache is made.
    if (rect == nullptr) return nullptr;
    return Picture(name, SectionOf(rect->left, rect->top, rect->right, rect->bottom), false, 0, 0, 0);
}

LATHEN_API IMLayer IMGetImageWithKey(const char* name, int32_t key) {
    return key == 0 ? IMGetImage(name) : Picture(name, Infinite(), false, 0, 0, key);
}

LATHEN_API IMLayer IMGetImageSectionWithKey(const char* name, const IMRect* rect, int32_t key) {
    if (key == 0) return IMGetImageSection(name, rect);
    if (rect == nullptr) return nullptr;
    return Picture(name, SectionOf(rect->left, rect->top, rect->right, rect->bottom), false, 0, 0, key);
}

LATHEN_API IMLayer IMGetScaledImage(const char* name, int32_t width, int32_t height) {
    return Picture(name, Infinite(), true, width, height, 0);
}

LATHEN_API IMLayer IMGetScaledImageSection(const char* name, int32_t width, int32_t height, int32_t left,
                                           int32_t top, int32_t right, int32_t bottom) {
    return Picture(name, SectionOf(left, top, right, bottom), true, width, height, 0);
}

LATHEN_API IMLayer IMGetScaledImageWithKey(const char* name, int32_t width, int32_t height, int32_t key) {
    return key == 0 ? IMGetScaledImage(name, width, height)
                    : Picture(name, Infinite(), true, width, height, key);
}

LATHEN_API IMLayer IMGetScaledImageSectionWithKey(const char* name, int32_t width, int32_t height,
                                                  int32_t left, int32_t top, int32_t right, int32_t bottom,
                                                  int32_t key) {
    if (key == 0) return IMGetScaledImageSection(name, width, height, left, top, right, bottom);
    return Picture(name, SectionOf(left, top, right, bottom), true, width, height, key);
}

LATHEN_API int32_t IMReturnImage(IMLayer layer) {
    Locked locked;
    ImageCacheT* cache = Cache();
    if (cache != nullptr) cache->Return(ImageData(layer));
    return 0;
}

LATHEN_API void IMRefreshImage(const char* name) {
    Locked locked;
    ImageCacheT* cache = Cache();
    // The step built here compares equal to the last step of every ticket PictureTicket makes for
    // this name, whatever its scale or key, because both come from LoadStepOf.
    if (cache != nullptr) FlushImagesWithStep(cache, LoadStepOf(name));
}

LATHEN_API int32_t IMSetCacheSize(int32_t kilobytes) {
    Locked locked;
    ImageCacheT* cache = Cache();
    if (cache == nullptr) return 0;
    // The product is taken in 64 bits: from 2,097,152 kB it would wrap negative in 32.
    const int64_t bytes = int64_t(kilobytes) * 1024;
    const int64_t top = std::numeric_limits<int32_t>::max();
    const int64_t bottom = std::numeric_limits<int32_t>::min();
    // For example, 3,000,000 kB is 3,072,000,000 bytes and is passed on as 2,147,483,647.
    cache->SetSize(int32_t(bytes > top ? top : bytes < bottom ? bottom : bytes));
    return 0;
}

LATHEN_API int32_t IMGetCacheSize() {
    Locked locked;
    ImageCacheT* cache = Cache();
    return cache != nullptr ? cache->GetSize() : 0;
}

LATHEN_API bool IMRegisterImage(const char* name, LoadCallback load, int32_t width, int32_t height,
                                void* user) {
    Locked locked;
    if (Cache() == nullptr) return false;
    // Here `user` comes before the size, unlike in the export's own parameters.
    return RegisteredImageLoader::Instance().Register(name, load, user, width, height);
}

LATHEN_API void IMUnregisterImage(const char* name) {
    Locked locked;
    if (Cache() != nullptr) RegisteredImageLoader::Instance().Unregister(name);
}

LATHEN_API bool IMImageIsRegistered(const char* name) {
    Locked locked;
    return Cache() != nullptr && RegisteredImageLoader::Instance().IsRegistered(name);
}

LATHEN_API void IMGetImageWidthAndHeight(const char* name, int32_t* width, int32_t* height) {
    Locked locked;
    if (g_cache == nullptr) return;
    ImageData data;
    // The section is empty because only the extent is read. The request still hands out a layer,
    // which has to go back below.
    const bool got = g_cache->Get(PictureTicket(name, Region(false), false, 0, 0, 0), &data);
    const int32_t w = got ? Span(data.extent.x) : 0;
    const int32_t h = got ? Span(data.extent.y) : 0;
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    if (got) IMReturnImage(data.layer);
}

namespace {

// One side of the picture's size; 0 when it cannot be had.
int32_t SideOf(const char* name, bool height) {
    Locked locked;
    // Makes the cache that IMGetImageWidthAndHeight would otherwise do without. The mutex stays
    // held across both calls, so the cache cannot vanish in between.
    if (Cache() == nullptr) return 0;
    int32_t sides[2] = {0, 0};
    IMGetImageWidthAndHeight(name, &sides[0], &sides[1]);
    return sides[height ? 1 : 0];
}

} // namespace

LATHEN_API int32_t IMGetImageWidth(const char* name) {
    return SideOf(name, false);
}

LATHEN_API int32_t IMGetImageHeight(const char* name) {
    return SideOf(name, true);
}

LATHEN_API int32_t IMRegisterImageLoader(CanLoadCallback canLoad, SizeCallback size, LoadCallback load,
                                         void* user) {
    Locked locked;
    if (Cache() == nullptr) return 0;
    CallbackLoader* loader = CallbackLoader::Create(canLoad, size, load, user);
    if (loader == nullptr) return 0;
    const int32_t identifier = MasterLoader::Instance().Add(loader);
    // Identifier 0 means the registry did not take the loader, so it is freed here. The flush
    // below runs either way, so that later requests are not answered with pictures made before the
    // loader was added.
    if (identifier == 0) delete loader;
    IMFlushCache();
    return identifier;
}

LATHEN_API bool IMUnregisterImageLoader(int32_t identifier) {
    Locked locked;
    if (Cache() == nullptr) return false;
    Lumaret::ImageLoader* loader = MasterLoader::Instance().Find(identifier);
    if (loader == nullptr) return false;
    // Taken out of the registry before it is freed, so the registry is not left with a pointer to
    // a deleted loader.
    MasterLoader::Instance().Remove(identifier);
    delete loader;
    return true;
}

LATHEN_API int32_t IMGoAway() {
    Locked locked;
    if (g_cache == nullptr) return 0;
    // The next export that goes through Cache() makes a new cache of the default size, so a size
    // set with IMSetCacheSize does not last beyond this call.
    DestroyImageCache(g_cache);
    g_cache = nullptr;
    return 1;
}

LATHEN_API int32_t IMComeback() {
    Locked locked;
    if (g_cache != nullptr) return 0;
    g_cache = CreateImageCache(0x200000);
    return g_cache != nullptr ? 1 : 0;
}

LATHEN_API void IMFlushCache() {
    Locked locked;
    ImageCacheT* cache = Cache();
    if (cache != nullptr) cache->FlushAll();
}
