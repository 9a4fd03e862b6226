// The layout record (one title document: frame, safe areas, defaults, tables, pages and the map of its
// objects by id), its run-time companion LayoutState, and the creation, set-up, copy and destruction of
// layouts. A layout handle is the address of a LayoutRecord.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "title/document/model/ChangeScopes.h"
#include "title/document/model/Identifiers.h"
#include "title/document/model/Objects.h"
#include "title/document/model/Resources.h"
#include "title/document/model/TextChains.h"

namespace tirrel {
struct FontHandle;
}

namespace restrel {

// The largest frame width in pixels and height in lines a layout is given: what a layout file, an older
// binary layout or a caller asks beyond it is refused (frames of 8K video fit; a roll's or crawl's two
// resident pages of the largest frame take 512 MiB).
inline constexpr uint32_t kMaxFrameSide = 8192;

struct Area {
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    bool operator==(const Area&) const = default;
};

struct RenderGroup {
    uint32_t id = 0;
    uint32_t punchThrough = 0;
    double opacity = 0.0;
    std::vector<uint16_t> members;
    bool operator==(const RenderGroup&) const = default;
};

// One layer: its render groups, its draw objects in drawing order and its text chains. The objects
// are owned by the layout's object map.
struct Page {
    std::vector<RenderGroup> groups;
    std::vector<GE_RECORD*> drawObjects;
    std::list<TextChain> chains;
};

// An entry of the layout's font map.
struct LayoutFontEntry {
    uint32_t fontKey = 0;
    uint16_t fontNumber = 0;
    int32_t moduleIndex = -2; // -2: not yet resolved
    bool operator==(const LayoutFontEntry&) const = default;
};

// A logo: an image shown in place of a character or as a logo graphic.
struct LogoRecord {
    uint32_t id = 0;
    uint32_t fileReference = 0; // a file reference of kind 1; 0: none
    double alphaScale = 1.0;
    double mixToShader = 1.0;
    uint8_t useTexture = 0;
    double pixelAspect = 1.0;
    bool operator==(const LogoRecord&) const = default;
};

// The path of a logo (kind 1) or texture (kind 2) image file.
struct FileReference {
    std::u16string fileString;
    uint16_t seCode = 0;
    uint8_t seClass = 0;
    bool operator==(const FileReference&) const = default;
};

// The tag of a text line: at most 74 characters.
struct LayoutTag {
    std::u16string fileString;
    uint8_t seClass = 0;
    uint16_t seCode = 0;
    bool operator==(const LayoutTag&) const = default;
};

struct GraphicObjectDefaults {
    int32_t endCapType = 2;
    int32_t joinTypeClosed = 1;
    int32_t joinTypeOpen = 1;
    double lineWidth = 5.0;
    double miterLimit = 5.0;
    uint8_t windBeziers = 0;
    std::array<double, 8> roundCornerFillets{37.5, 37.5, 37.5, 37.5, 37.5, 37.5, 37.5, 37.5};
    std::array<double, 8> clippedCornerFillets{37.5, 37.5, 37.5, 37.5, 37.5, 37.5, 37.5, 37.5};
    bool operator==(const GraphicObjectDefaults&) const = default;
};

using FontPart = std::array<uint8_t, kFontPartSize>;
using GroupPairs = std::vector<std::pair<uint32_t, uint32_t>>;

struct LayoutState {
    int32_t fontAscent = 0;
    int32_t fontDescent = 0;
    int32_t openFontIndex = 0; // -1 forces the next font request to open again
    int32_t openFontSize = 0;
    uint32_t openFontStyle = 0;
    tirrel::FontHandle* openFont = nullptr;
    double renderOriginX = 0.0, renderOriginY = 0.0;
    uint32_t batchNesting = 0;
    uint8_t loading = 0;
    ObjectBatch* objectBatch = nullptr;
    NotificationQueue* notificationQueue = nullptr;
    std::array<ChangeSet, kChangeSets> changeSets;
    int32_t renderWords[4] = {-1, 0, 0, 0};
    // The chains by key with the layer that holds each: a cache over the pages' chain lists (which own
    // the chains), so that finding a chain does not walk every chain of the layout. Made again from
    // the lists when it is dropped (whatever removes chains or layers drops it) or misses a key.
    struct ChainPlace {
        TextChain* chain;
        uint32_t layer;
    };
    std::unordered_map<int32_t, ChainPlace> chainIndex;
    bool chainIndexValid = false;
    // The render groups by id: (layer, position in the layer's list). A hint: an entry counts only when
    // the group at that place has the id; any other finding makes it again from the lists.
    std::unordered_map<uint32_t, std::pair<uint32_t, uint32_t>> groupIndex;
};

// The table block: what a copy takes whole from its source.
struct LayoutTables {
    uint32_t defaultStyle = 0;
    IdTable<StyleRecord> styles;
    uint32_t defaultTextDescription = 0;
    IdTable<TextDescriptionRecord> textDescriptions;
    uint32_t backgroundShader = 0;
    uint8_t backgroundOn = 0;
    int32_t paintingRange = 1;
    double contentExtent[4] = {};
    uint32_t contentExtentValid = 0;
    std::map<uint32_t, FileReference> fileReferences; // by (id << 16) | kind
    std::map<uint32_t, LayoutTag> layoutTags;         // by (text object id << 16) | 5
    std::map<int32_t, LayoutFontEntry> fonts;
    IdTable<ShaderRecord> shaders;
    IdTable<TextureRecord> textures;
    std::map<uint32_t, LogoRecord> logos;
    bool operator==(const LayoutTables&) const = default;
};

// The defaults block: what a copy that is not incremental takes from its source.
// Font descriptions no font matched, appended and never searched; a text description names one by its
// 1-based position.
using MissingFontList = std::vector<FontPart>;

struct LayoutDefaults {
    GraphicObjectDefaults graphics;
    std::vector<ChainDefaultRow> chainDefaults = ConstructedChainDefaults();
    Area SafeTitleArea;
    Area SafeActionArea;
    std::array<uint32_t, 19> anonymousIds{};
    MissingFontList missingFonts;
    ObjectIdSet objectIds;
    ChainIdSet chainIds;
    ChainIdSet groupIds;
    bool operator==(const LayoutDefaults&) const = default;
};

struct LayoutRecord {
    LayoutRecord();
    ~LayoutRecord();
    LayoutRecord(const LayoutRecord&) = delete;
    LayoutRecord& operator=(const LayoutRecord&) = delete;

    std::unique_ptr<LayoutState> state;
    std::array<HookRecord*, kHookSlots> hooks{};
    std::vector<ChangeListener*> listeners;
    uint32_t pXPIXELS = 0;
    uint32_t pYLINES = 0;
    double pSCREENAR = 1.0;
    int32_t EffectType = 0;
    int32_t growthDirection = 0;
    LayoutTables tables;
    LayoutDefaults defaults;
    std::deque<std::unique_ptr<Page>> pages;
    std::map<uint16_t, std::unique_ptr<GenericRenderObject>> objects;
    uint8_t incremental = 0;
    GroupPairs groupList;
    GroupPairs scratchGroupList;
    GroupPairs groupRemap;
};

// Flags of LDCopyLayoutEx.
enum CopyFlags : uint32_t { kCopyRescale = 2, kCopyIncremental = 4, kCopyRescaleOption = 0x100 };

// A constructed layout (no pages, zero frame, aspect 1.0); null when it cannot be made.
LayoutRecord* ConstructLayout();
// The set-up of a new layout inside the change scopes: frame, safe areas, default style and text
// description, the chain default rows, one page and the background shader.
void SetUpLayout(LayoutRecord& layout, uint32_t width, uint32_t height, double aspect);
LayoutRecord* CopyLayout(LayoutRecord* destination, LayoutRecord* source, const uint16_t* first,
                         const uint16_t* end, uint32_t flags);
void DestroyLayout(LayoutRecord* layout);
// Leaves the layout as constructed: no pages, objects or tables, zero frame and safe areas.
void ResetLayout(LayoutRecord& layout);
void InvalidateOpenFont(LayoutRecord& layout);

// Rescales the layout from its frame to (width, height, aspect); option 0x100 keeps caches, and the id
// list limits the objects (model/Rescaling.h).
void RescaleLayout(LayoutRecord& layout, uint32_t width, uint32_t height, double aspect, uint32_t option,
                   const uint16_t* first, const uint16_t* end);

} // namespace restrel
