// The C interface of Lathen, the image cache: pictures by name (whole or a section, keyed, scaled),
// their return, refreshing, sizing, registered images and loaders. Every export runs under one
// process-wide re-entrant mutex; a layer handed out is given back once with IMReturnImage and never
// released by the caller.
#pragma once

#include <cstdint>

#include "title/imagecache/ImageLoaders.h"
#include "title/layers/ulvane/LayerRecords.h"

using IMLayer = Lumaret::StubLayer*;

// A section: [left, right) × [top, bottom) in pixels of the requested (scaled) picture.
struct IMRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

extern "C" {

// Pictures: a view of the section, or 0 when the picture cannot be had. Key 0 means no key step.
IMLayer IMGetImage(const char* name);
IMLayer IMGetImageSection(const char* name, const IMRect* rect);
IMLayer IMGetImageWithKey(const char* name, int32_t key);
IMLayer IMGetImageSectionWithKey(const char* name, const IMRect* rect, int32_t key);
IMLayer IMGetScaledImage(const char* name, int32_t width, int32_t height);
IMLayer IMGetScaledImageSection(const char* name, int32_t width, int32_t height, int32_t left, int32_t top,
                                int32_t right, int32_t bottom);
IMLayer IMGetScaledImageWithKey(const char* name, int32_t width, int32_t height, int32_t key);
IMLayer IMGetScaledImageSectionWithKey(const char* name, int32_t width, int32_t height, int32_t left,
                                       int32_t top, int32_t right, int32_t bottom, int32_t key);
// A handle the cache did not hand out (or already took back) is ignored.
int32_t IMReturnImage(IMLayer layer);
// Every cached picture made from the name is made again at its next request.
void IMRefreshImage(const char* name);
// Kilobytes; sizes past INT32_MAX bytes saturate there.
int32_t IMSetCacheSize(int32_t kilobytes);
// Bytes; 0 without a cache.
int32_t IMGetCacheSize();
bool IMRegisterImage(const char* name, imagecache::LoadCallback load, int32_t width, int32_t height,
                     void* user);
void IMUnregisterImage(const char* name);
bool IMImageIsRegistered(const char* name);
int32_t IMGetImageWidth(const char* name);
int32_t IMGetImageHeight(const char* name);
// Writes the size (0s when it cannot be had) through the non-null pointers; nothing without a cache.
void IMGetImageWidthAndHeight(const char* name, int32_t* width, int32_t* height);
// The loader's identifier (0 when a callback is null); the whole cache is flushed.
int32_t IMRegisterImageLoader(imagecache::CanLoadCallback canLoad, imagecache::SizeCallback size,
                              imagecache::LoadCallback load, void* user);
bool IMUnregisterImageLoader(int32_t identifier);
// 1 when a cache was destroyed.
int32_t IMGoAway();
// 1 when this call made the cache (of 2 MiB).
int32_t IMComeback();
void IMFlushCache();

} // extern "C"
