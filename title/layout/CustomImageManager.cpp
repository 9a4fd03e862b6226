// The custom image manager over the image cache's loader calls.
#include "title/layout/CustomImageManager.h"

#include "title/imagecache/Lathen.h"

void* TrivialCustomImageManager::RegisterImageLoader(Lumaret::CanLoadImageCallback canLoad,
                                                     Lumaret::ImageSizeCallback size,
                                                     Lumaret::LoadImageCallback load, void* user) {
    const int32_t identifier = IMRegisterImageLoader(canLoad, size, load, user);
    return reinterpret_cast<void*>(static_cast<intptr_t>(identifier));
}

int32_t TrivialCustomImageManager::UnregisterImageLoader(void* handle) {
    const intptr_t value = reinterpret_cast<intptr_t>(handle);
    // A handle that no identifier of the cache can stand for was never handed out.
    if (value <= 0 || value > INT32_MAX) return -1;
    return IMUnregisterImageLoader(static_cast<int32_t>(value)) ? 0 : -1;
}

int32_t TrivialCustomImageManager::RefreshImage(const char* name) {
    IMRefreshImage(name);
    return 0;
}
