// Creating, setting up, copying and destroying layouts.
#include "title/document/model/Layout.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "title/document/model/FontEngineCalls.h"
#include "title/document/model/Module.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"

namespace restrel {

// Builds layouts, gives them their starting values, copies one into another and takes them down. A
// copy first brings over the size and tables, then clones the objects, and only then rebuilds the
// pages, whose chains and draw lists must point at the destination's own objects of the same ids.
// An incremental copy merges all source layers into a single page and renumbers each cloned
// object's group to its position there; the group list kept from the last such copy tells whether
// those numbers still hold. Resetting a layout is a full copy from a blank one.
LayoutRecord::LayoutRecord() = default;

LayoutRecord::~LayoutRecord() {
    // Pages and chains point at the objects: they go first, then the objects themselves.
    pages.clear();
    DeleteAllObjectRecords(*this);
}

// Answers null when either allocation fails, and then leaves nothing behind; a layout returned
// from here has its state.
LayoutRecord* ConstructLayout() {
    LayoutRecord* layout = new (std::nothrow) LayoutRecord();
    if (!layout) return nullptr;
    layout->state.reset(new (std::nothrow) LayoutState());
    if (!layout->state) {
        delete layout;
        return nullptr;
    }
    return layout;
}

void SetUpLayout(LayoutRecord& layout, uint32_t width, uint32_t height, double aspect) {
    ChangeScopes scopes(layout);
    layout.pXPIXELS = width;
    layout.pYLINES = height;
    layout.pSCREENAR = aspect;
    layout.EffectType = 0;
    const double r = double(width) / aspect / double(height);
    // The ratio is width / aspect / height: 1440 by 1080 with aspect 0.75 gives 1920 / 1080, about
    // 1.7778, and takes the wide areas. 1366 by 768 with aspect 1 gives about 1.7786, outside the
    // tolerance, and takes the others.
    if (std::fabs(r - 1.7777777777777777) < 0.0001) {
        layout.defaults.SafeTitleArea = {0.1, 0.05, 0.9, 0.95};
        layout.defaults.SafeActionArea = {0.035, 0.035, 0.965, 0.965};
    } else {
        layout.defaults.SafeTitleArea = {0.1, 0.1, 0.9, 0.9};
        layout.defaults.SafeActionArea = {0.1, 0.1, 0.9, 0.9};
    }
    layout.tables.defaultStyle = DefaultStyleFromModuleLook(layout);
    layout.tables.defaultTextDescription = EnsureDefaultTextDescription(layout);
    ResetChainDefaults(layout.defaults.chainDefaults);
    // The chain index goes before the pages whose chains it covers.
    DropChainIndex(layout);
    layout.pages.clear();
    layout.pages.push_back(std::make_unique<Page>());
    const uint32_t shader = CreateShader(&layout, 0);
    layout.tables.backgroundOn = 0;
    layout.tables.backgroundShader = shader;
    SetDefaultShaderValues(layout, shader);
    layout.tables.contentExtentValid = 0;
}

void InvalidateOpenFont(LayoutRecord& layout) {
    // Only the index is voided; the font itself stays open until DestroyLayout or other code
    // releases it.
    if (layout.state) layout.state->openFontIndex = -1;
}

namespace {

// From a source group id to its 1-based position in the merged page: binary search over the sorted
// pairs, remembering the last answer.
class GroupRemap {
public:
    // Keeps a reference, so the pairs must outlive the remap, stay unchanged and be sorted by
    // group id.
    explicit GroupRemap(const GroupPairs& pairs) : pairs_(pairs) {}
    uint32_t Position(uint32_t group) {
        // Neighbouring objects with the same group are answered without a new search.
        if (cached_ && lastGroup_ == group) return lastPosition_;
        const auto at = std::lower_bound(pairs_.begin(), pairs_.end(), std::make_pair(group, 0u),
                                         [](const auto& a, const auto& b) { return a.first < b.first; });
        lastGroup_ = group;
        // An id without a pair maps to 0, no group: with pairs (4, 2) and (9, 1), 9 gives 1 and 5
        // gives 0.
        lastPosition_ = at != pairs_.end() && at->first == group ? at->second : 0;
        cached_ = true;
        return lastPosition_;
    }

private:
    const GroupPairs& pairs_;
    bool cached_ = false;
    uint32_t lastGroup_ = 0, lastPosition_ = 0;
};

std::unique_ptr<GenericRenderObject> Clone(LayoutRecord& source, GenericRenderObject& object,
                                           GroupRemap* remap) {
    std::unique_ptr<GenericRenderObject> clone = CloneObject(source, object);
    if (clone && remap) clone->SetGroup(remap->Position(object.GetGroup()));
    return clone;
}

void CopyObjects(LayoutRecord& d, LayoutRecord& s, const uint16_t* first, const uint16_t* end, bool changed,
                 GroupRemap* remap) {
    // An empty range means all objects. A list must be sorted, since selected searches it by
    // halves.
    const bool haveList = first != end;
    auto selected = [&](uint16_t id) { return !haveList || std::binary_search(first, end, id); };
    const size_t n = haveList ? size_t(end - first) : s.objects.size();
    const double x = s.objects.empty() ? 1.0 : double(n) / double(s.objects.size());
    // Below a tenth of the source's objects, each listed id is looked up directly: 5 of 100 go
    // this way, 10 of 100 take the walk below. Changed group positions rule it out, because
    // unlisted objects need new numbers too.
    if (!changed && x < 0.1) {
        for (const uint16_t* id = first; id != end; ++id) {
            const auto from = s.objects.find(*id);
            if (from == s.objects.end()) {
                // A listed object that the source no longer has is deleted from the destination as
                // well.
                d.objects.erase(*id);
                continue;
            }
            d.objects[*id] = Clone(s, *from->second, remap);
        }
        return;
    }
    auto di = d.objects.begin();
    auto si = s.objects.begin();
    // Both maps are walked side by side in order of id. Selected objects found only in the
    // destination are erased, those found only in the source are added, and those in both are
    // replaced.
    while (di != d.objects.end() || si != s.objects.end()) {
        if (si == s.objects.end() || (di != d.objects.end() && di->first < si->first)) {
            di = selected(di->first) ? d.objects.erase(di) : std::next(di);
        } else if (di == d.objects.end() || si->first < di->first) {
            if (selected(si->first)) d.objects.emplace_hint(di, si->first, Clone(s, *si->second, remap));
            ++si;
        } else {
            if (selected(si->first)) {
                di->second = Clone(s, *si->second, remap);
            } else if (remap) {
                // An object that is not selected keeps its contents but still takes its group's
                // current position.
                di->second->SetGroup(remap->Position(si->second->GetGroup()));
            }
            ++di;
            ++si;
        }
    }
}

// A chain copied into d, its lines bound to d's text objects of the same ids (null where d has none).
TextChain BindChain(LayoutRecord& d, const TextChain& chain) {
    TextChain copy = chain;
    for (TE_RECORD*& line : copy.lines) line = line ? LookupTextObject(d, line->GetId()) : nullptr;
    return copy;
}

void CopyPages(LayoutRecord& d, LayoutRecord& s, bool incremental) {
    DropChainIndex(d);
    if (incremental) {
        d.pages.resize(1);
        if (!d.pages[0]) d.pages[0] = std::make_unique<Page>();
        Page& page = *d.pages[0];
        page.groups.clear();
        page.chains.clear();
        // The objects the page pointed at may have been replaced: its draw list is made anew from the
        // source's, bound to d's objects of the same ids.
        page.drawObjects.clear();
        for (const auto& from : s.pages) {
            // The groups keep their source ids and are appended in layer order, so the group at
            // index i is the one objects refer to as i + 1.
            page.groups.insert(page.groups.end(), from->groups.begin(), from->groups.end());
            for (const TextChain& chain : from->chains) page.chains.push_back(BindChain(d, chain));
            for (GE_RECORD* object : from->drawObjects)
                if (GE_RECORD* bound = object ? LookupGraphicObject(d, object->GetId()) : nullptr)
                    page.drawObjects.push_back(bound);
        }
        return;
    }
    d.pages.clear();
    for (const auto& from : s.pages) {
        auto page = std::make_unique<Page>();
        page->groups = from->groups;
        for (const TextChain& chain : from->chains) page->chains.push_back(BindChain(d, chain));
        // A full copy keeps a null where an object has no counterpart, so the list keeps its
        // length; the incremental copy above leaves such entries out.
        for (GE_RECORD* object : from->drawObjects)
            page->drawObjects.push_back(object ? LookupGraphicObject(d, object->GetId()) : nullptr);
        d.pages.push_back(std::move(page));
    }
}

} // namespace

LayoutRecord* CopyLayout(LayoutRecord* destination, LayoutRecord* source, const uint16_t* first,
                         const uint16_t* end, uint32_t flags) {
    if (!destination || !source) return nullptr;
    if (destination == source) return destination;
    LayoutRecord& d = *destination;
    LayoutRecord& s = *source;
    // A list with only one end given counts as no list.
    if (!first || !end) first = end = nullptr;
    // The destination's old size is saved before it is overwritten, because the rescale at the end
    // needs it.
    const uint32_t width = d.pXPIXELS, height = d.pYLINES;
    const double aspect = d.pSCREENAR;
    d.pXPIXELS = s.pXPIXELS;
    d.pYLINES = s.pYLINES;
    d.pSCREENAR = s.pSCREENAR;
    d.EffectType = s.EffectType;
    d.growthDirection = s.growthDirection;
    d.tables = s.tables;
    const bool incremental = (flags & kCopyIncremental) != 0;
    bool changed = false;
    if (incremental) {
        d.scratchGroupList.clear();
        // Positions run on across the layers: groups 7, 3 in one and 9 in the next give (7, 1),
        // (3, 2), (9, 3).
        uint32_t position = 1;
        for (const auto& page : s.pages)
            for (const RenderGroup& group : page->groups)
                d.scratchGroupList.emplace_back(group.id, position++);
        // Only the common start is compared. Groups added or dropped at the end leave earlier
        // positions valid, so the tables are renewed without forcing every object to be
        // renumbered.
        const size_t common = std::min(d.groupList.size(), d.scratchGroupList.size());
        const bool agree =
            d.incremental && std::equal(d.groupList.begin(), d.groupList.begin() + ptrdiff_t(common),
                                        d.scratchGroupList.begin());
        if (!agree) changed = true;
        if (!agree || d.groupList.size() != d.scratchGroupList.size()) {
            std::swap(d.scratchGroupList, d.groupList);
            // groupList stays in drawing order for the next comparison, while this copy is sorted
            // by id for the search in GroupRemap.
            d.groupRemap = d.groupList;
            std::sort(d.groupRemap.begin(), d.groupRemap.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        d.scratchGroupList.clear();
    }
    d.incremental = incremental ? 1 : 0;
    GroupRemap remap(d.groupRemap);
    // Objects come before pages: CopyPages binds its pointers by looking the ids up among the
    // destination's objects.
    CopyObjects(d, s, first, end, changed, incremental ? &remap : nullptr);
    CopyPages(d, s, incremental);
    if (!incremental) {
        d.defaults = s.defaults;
    }
    InvalidateOpenFont(d);
    if (flags & kCopyRescale) RescaleLayout(d, width, height, aspect, flags & kCopyRescaleOption, first, end);
    return destination;
}

void DestroyLayout(LayoutRecord* layout) {
    if (!layout) return;
    if (layout->state) {
        // After the last stop the engine is gone: its fonts were freed with it.
        ModuleState& module = Module();
        if (layout->state->openFont && module.engine)
            EngineCalls().releaseFont(module.engine, layout->state->openFont);
        layout->state->openFont = nullptr;
        // The state goes first, so the destructor deletes the object records of a layout without
        // one.
        layout->state.reset();
    }
    delete layout;
}

void ResetLayout(LayoutRecord& layout) {
    LayoutRecord* blank = ConstructLayout();
    // If no blank can be made, the layout stays as it is.
    if (!blank) return;
    CopyLayout(&layout, blank, nullptr, nullptr, 0);
    DestroyLayout(blank);
}

} // namespace restrel
