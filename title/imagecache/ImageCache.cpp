// Making and destroying image caches.
#include "title/imagecache/ImageCache.h"

#include <new>

namespace imagecache {

ImageCacheT* CreateImageCache(int32_t bytes) {
    return new (std::nothrow) ImageCache(bytes);
}

void DestroyImageCache(ImageCacheT* cache) {
    delete dynamic_cast<ImageCache*>(cache);
}

} // namespace imagecache
