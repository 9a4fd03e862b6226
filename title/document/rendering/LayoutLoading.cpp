// Loading a layout from a data block.
#include "title/document/rendering/LayoutLoading.h"

#include "title/document/model/ChangeScopes.h"
#include "title/document/model/Rescaling.h"

namespace restrel {

namespace {

// Clears the loading mark however the read ends.
class LoadingMark {
public:
    explicit LoadingMark(LayoutRecord& layout) : layout_(layout) { SetLoading(layout_, true); }
    ~LoadingMark() { SetLoading(layout_, false); }
    LoadingMark(const LoadingMark&) = delete;
    LoadingMark& operator=(const LoadingMark&) = delete;

private:
    LayoutRecord& layout_;
};

} // namespace

uint8_t LoadLayout(LayoutRecord* layout, Lumaret::DataBlock* block, LayoutXmlReader reader) {
    if (!layout || !block) return 0;
    int32_t result = -1;
    try {
        LoadingMark loading(*layout);
        if (reader) result = reader(layout, block);
    } catch (...) {
        result = -1;
    }
    FinishLoadedLayout(*layout);
    return result == 0 ? 1 : 0;
}

} // namespace restrel
