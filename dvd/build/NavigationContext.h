// What the navigation build hands to the table builders and the command compiler: the project root, the
// volume being built and the build's title-set layout.
#pragma once

#include <memory>

#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/model/DREditor.h"

class CVolumeNode;

// One per build; not copyable (it owns the layout it creates). The project root and the volume are
// views: both must outlive the context.
class NavigationContext {
public:
    // `volume` may be null (a build without volume tree: the layout then starts empty).
    explicit NavigationContext(const DREditor& root, CVolumeNode* volume = nullptr);
    ~NavigationContext();
    NavigationContext(const NavigationContext&) = delete;
    NavigationContext& operator=(const NavigationContext&) = delete;

    DREditor& Root() noexcept { return root_; }
    CVolumeNode* Volume() const noexcept { return volume_; }

    // The build's title-set layout, created on first use; with a volume its title sets are entered
    // then, numbered by their place in the volume (VIDEOTSLayout::NumberFromVolume).
    VIDEOTSLayout& GetLayout();

private:
    DREditor root_;
    CVolumeNode* volume_;
    std::unique_ptr<VIDEOTSLayout> layout_;
};
