// The image instantiation of the cache template: tickets of steps, views of translucent factories
// and the greedy replacement worker.
#pragma once

#include <cstdint>

#include "title/imagecache/CacheImplementation.h"
#include "title/imagecache/GreedyReplacement.h"
#include "title/imagecache/ImageFactory.h"

namespace imagecache {

using ImagePrivate = CachePrivateInterface<ImageTicket, ImageData, ImageFactory>;
using ImageCache =
    CacheImplementation<ImageTicket, ImageData, ImageFactory, StepKind,
                        Greedy_CRA<ImagePrivate, DefaultFBWeight<Factory_Box<ImageFactory, ImageTicket>>>>;

// A new image cache of `bytes` (both the total and the flexible size); null when it cannot be made.
ImageCacheT* CreateImageCache(int32_t bytes);
// Destroys a cache CreateImageCache made; any other CacheT (or null) is left alone.
void DestroyImageCache(ImageCacheT* cache);

} // namespace imagecache
