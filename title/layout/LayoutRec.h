// The layout object: one title layout (still, roll or crawl) over a document-library layout that it
// owns, with its own locks and transactions, its listeners for change events and change sets, and the
// free functions over document handles that the renderers and the editing state share.
#pragma once

#include <cstdint>
#include <vector>

#include "title/framework/ReferenceCount.h"
#include "title/framework/TransactionSafety.h"
#include "title/framework/document/LayoutInterfaces.h"

namespace Lumaret {

// One layout event, built on the stack for each call (72 bytes).
struct LayoutEvent {
    uint16_t kind = 0;  // LayoutEventKind
    uint16_t value = 0; // id or code by kind; 0 when there is none
    uint32_t unset;     // not written
    uint8_t rest[64] = {};
};
static_assert(sizeof(LayoutEvent) == 72);

enum LayoutEventKind : uint16_t {
    ListChanged = 1,            // tab settings of a text chain
    ShaderChanged = 2,          // a shader or the background; value the shader id
    SettingChanged = 3,         // a safe area; value 1 title, 2 action
    TextDescriptionChanged = 5, // value the text description id
    StyleChanged = 6,           // value the style id
};

// A null event: the layout changed as a whole.
using LayoutEventListener = void (*)(const LayoutEvent* event, void* user);
using ChangedObjectsListener = void (*)(const ChangedObject* first, const ChangedObject* end, void* user);
using ChangedKeysListener = void (*)(const uint16_t* first, const uint16_t* end, void* user);
// True when it finds the layout changed.
using LayoutChangeCheck = bool (*)(void* user);

namespace Implementation {

// What the layout engine's own code sees of a layout object: its listener registrations. Every
// registration answers an id (1, 2, ... one counter over the four lists), 0 when the write lock is
// refused; a removal of an id the list does not hold changes nothing.
class LayoutRecInterface : public virtual Lumaret::Layout, public virtual HasLayoutRec {
public:
    virtual int32_t AddEventListener(LayoutEventListener function, void* user) = 0;
    virtual void RemoveEventListener(int32_t id) = 0;
    virtual int32_t AddObjectsChangedListener(ChangedObjectsListener function, void* user) = 0;
    virtual void RemoveObjectsChangedListener(int32_t id) = 0;
    virtual int32_t AddKeysChangedListener(ChangedKeysListener function, void* user) = 0;
    virtual void RemoveKeysChangedListener(int32_t id) = 0;
    virtual int32_t AddLayoutChangeCheck(LayoutChangeCheck function, void* user) = 0;
    virtual void RemoveLayoutChangeCheck(int32_t id) = 0;
    // Calls every event listener with a null event.
    virtual void NotifyChanged() = 0;
    ~LayoutRecInterface() override = default;
};

// The editing state's face: the layout object it edits.
class HasLayoutRecInterface {
public:
    virtual LayoutRecInterface* GetLayoutRecInterface() = 0;
    virtual ~HasLayoutRecInterface() = default;
};

} // namespace Implementation

} // namespace Lumaret

class LayoutRecImpl : public Lumaret::Implementation::HasDestroyCode,
                      public virtual Lumaret::Implementation::LayoutRecInterface,
                      public virtual Lumaret::Implementation::TransactionSafety_base<
                          Lumaret::Implementation::MutexThreadSafe>,
                      public virtual Lumaret::Implementation::ReferenceCount {
public:
    // A listener record; the function is one of the four listener types.
    struct Listener {
        void* function = nullptr;
        void* user = nullptr;
        int32_t id = 0;
    };

    // The layout adopts handle (null allowed: the layout then answers every operation with its
    // failure value) and sets it up with kind.
    LayoutRecImpl(LDLayout handle, int32_t kind);
    ~LayoutRecImpl() override;

    // Lumaret::Layout
    int32_t AttachOwner(Lumaret::LayoutOwner* owner) override;
    int32_t GetLayoutKind() override;
    int32_t GetWidth() override;
    int32_t GetHeight() override;
    int32_t GetTotalWidth() override;
    int32_t GetTotalHeight() override;
    double GetScreenAspect() override;
    int32_t SetLayoutKind(int32_t kind) override;
    int32_t ExtendLayout(double left, double top, double right, double bottom, uint32_t flags) override;
    int32_t GetContentWidth() override;
    int32_t GetContentHeight() override;
    void GetContentExtent(Lumaret::Box* box) override;

    // HasLayoutRec
    LDLayout GetLayoutRec() override { return layoutRec_; }

    // LayoutRecInterface
    int32_t AddEventListener(Lumaret::LayoutEventListener function, void* user) override;
    void RemoveEventListener(int32_t id) override;
    int32_t AddObjectsChangedListener(Lumaret::ChangedObjectsListener function, void* user) override;
    void RemoveObjectsChangedListener(int32_t id) override;
    int32_t AddKeysChangedListener(Lumaret::ChangedKeysListener function, void* user) override;
    void RemoveKeysChangedListener(int32_t id) override;
    int32_t AddLayoutChangeCheck(Lumaret::LayoutChangeCheck function, void* user) override;
    void RemoveLayoutChangeCheck(int32_t id) override;
    void NotifyChanged() override;

    // Unregisters the layout's own commit observer and change check while the object is whole.
    void DestroyCode() override;
    // LDUpdateContentExtent under the write lock.
    virtual void UpdateContentExtent();

    // The hook functions as the document library calls them (the layout as context). The style and
    // text-description hooks answer false, producing no event, when data is set and its flags word is
    // not 1; every hook answers true otherwise.
    static bool OnListChanged(LDLayout layout, void* context);
    static bool OnShaderChanged(LDLayout layout, const uint32_t* data, void* context);
    static bool OnSettingChanged(LDLayout layout, uint32_t code, void* context);
    static bool OnTextDescriptionChanged(LDLayout layout, const uint32_t* data, void* context);
    static bool OnStyleChanged(LDLayout layout, const uint32_t* data, void* context);
    // The layout's own change check and commit observer.
    static bool CheckLayoutChanges(void* layout);
    static void OnLayoutCommitted(void* layout);
    // Calls every event listener with event (null: the layout changed as a whole) under the write lock;
    // false when the lock is refused.
    bool NotifyEvent(const Lumaret::LayoutEvent* event);

private:
    class BuildVectorVisitor;
    class BuildIDListVisitor;

    int32_t AddListener(std::vector<Listener>& list, void* function, void* user);
    void RemoveListener(std::vector<Listener>& list, int32_t id);
    bool RunChangeChecks();
    // Inside the write lock: the changed-object and key sets to their listeners, then every set cleared.
    void DispatchChangeSets();
    Lumaret::Layout* AsLayout() { return this; }

    std::vector<Listener> eventListeners_;
    std::vector<Listener> objectsChangedListeners_;
    std::vector<Listener> keysChangedListeners_;
    std::vector<Listener> layoutChangeChecks_;
    int32_t nextListenerId_ = 0;
    LDLayout layoutRec_ = nullptr; // owned
    std::vector<Lumaret::ChangedObject> changedObjects_;
    std::vector<uint16_t> changedObjectKeys_;
    // The document library keeps their addresses while installed: they never move.
    restrel::HookRecord shaderHook_;
    restrel::HookRecord settingHook_;
    restrel::HookRecord listHook_;
    restrel::HookRecord textDescriptionHook_;
    restrel::HookRecord styleHook_;
    Lumaret::LayoutOwner* owner_ = nullptr; // one reference while attached
    int32_t commitObserverId_ = 0;
    int32_t changeCheckId_ = 0;
};

namespace Lumaret::Implementation {

// A new layout holding one reference for the caller, or null when none can be allocated. The
// document is made by LDCreateLayoutSized (whose failure leaves a layout without a document).
LayoutRecInterface* CreateLayoutRec(uint32_t width, uint32_t height, double screenAspect, int32_t kind);
// Over an existing document, which the layout then owns, with the kind the document reports.
LayoutRecInterface* CreateLayoutRecFromHandle(LDLayout handle);

// Through HasLayoutRec: false for a foreign layout or a null document handle.
bool CopyLayoutInto(Lumaret::Layout* layout, LDLayout destination, uint32_t flags);
// Then NotifyChanged when the layout is a layout object.
bool CopyIntoLayout(Lumaret::Layout* layout, LDLayout source, uint32_t flags);

// Over a document handle (null as noted).
int32_t IsRollLayout(LDLayout handle);  // 0 for null
int32_t IsCrawlLayout(LDLayout handle); // 0 for null
bool IsStillLayout(LDLayout handle);    // true for null
int32_t GetLayoutWidth(LDLayout handle);
int32_t GetLayoutHeight(LDLayout handle);
// The content extent on whole pixels: floor of the near edges, ceiling of the far ones. Not null.
void GetLayoutContentExtent(LDLayout handle, Lumaret::Box* rect);
// Edges (left, top, right, bottom) to that box: x = floor(left), width = ceil(right) − floor(left), ...
Lumaret::Box PixelAlignedExtent(const double* edges);
// 1 by 1 for a still or null layout, else the content extent divided by the size, rounded up.
void GetLayoutPageCounts(LDLayout handle, int32_t* across, int32_t* down);
int32_t GetLayoutPagesAcross(LDLayout handle); // 1 for a roll
int32_t GetLayoutPagesDown(LDLayout handle);   // 1 for a crawl
int32_t GetLayoutTotalWidth(LDLayout handle);
int32_t GetLayoutTotalHeight(LDLayout handle);

} // namespace Lumaret::Implementation
