// The environment's custom image manager: the host's image loaders and refreshes, passed to the image
// cache (which first makes itself when it is missing).
#pragma once

#include "title/layout/Environment.h"

class TrivialCustomImageManager final : public Lumaret::CustomImageManager {
public:
    void* RegisterImageLoader(Lumaret::CanLoadImageCallback canLoad, Lumaret::ImageSizeCallback size,
                              Lumaret::LoadImageCallback load, void* user) override;
    int32_t UnregisterImageLoader(void* handle) override;
    // The cache answers nothing: 0.
    int32_t RefreshImage(const char* name) override;
};
