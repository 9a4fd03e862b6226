// What the navigation build hands to the table builders and the command compiler.
#include "dvd/build/NavigationContext.h"

#include "dvd/build/VolumeTree.h"

NavigationContext::NavigationContext(const DREditor& root, CVolumeNode* volume)
    : root_(root), volume_(volume) {}

NavigationContext::~NavigationContext() = default;

VIDEOTSLayout& NavigationContext::GetLayout() {
    if (!layout_) {
        auto layout = std::make_unique<VIDEOTSLayout>();
        if (volume_ != nullptr) layout->NumberFromVolume(*volume_);
        layout_ = std::move(layout);
    }
    return *layout_;
}
