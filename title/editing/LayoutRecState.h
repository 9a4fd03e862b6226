// The editing state: the model of one view's editing of a title layout. It holds which layout is
// edited (sharing that layout's lock), the selection, the changes collected in a transaction, the
// attribute editors and the catalogue of named actions that its property root shows, and the parties
// that listen to it. Dialogs and displays that show one selection share one state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "title/editing/AttachableAggregate.h"
#include "title/editing/LayoutStateChanges.h"
#include "title/editing/LayoutStateEdit.h"
#include "title/editing/LayoutStateInterfaces.h"
#include "title/editing/LayoutStateNavigation.h"
#include "title/editing/TextAttributesState.h"
#include "title/framework/DataBlocks.h"
#include "title/framework/Enumerations.h"
#include "title/framework/KeyTables.h"
#include "title/framework/ReferenceCount.h"
#include "title/layout/LayoutRec.h"
#include "title/layout/RenderLayoutChanges.h"
#include "title/layout/ReportLinks.h"

namespace Lumaret::Implementation {

class LayoutRecState : public virtual Lumaret::ReferenceCount,
                       public virtual Lumaret::TransactionSafety,
                       public virtual ReportBacker,
                       public virtual HasLayoutRec,
                       public virtual HasLayoutRecInterface,
                       public virtual LayoutStateNavigation,
                       public virtual LayoutStateChanges,
                       public virtual LayoutStateEdit,
                       public virtual GetLayoutStructureClass {
public:
    // Attaches the state to layout, replaces the layout it edits, or (null) detaches it. True; false
    // only when the state's lock is refused.
    virtual bool SetEditedLayout(LayoutRecInterface* layout) = 0;
    // The selection state's XML form: 0, or -1.
    virtual int32_t GetSelectionStateSize(uint32_t* size) = 0;
    virtual int32_t SaveSelectionState(Lumaret::DataBlock* block) = 0;
    virtual int32_t RestoreSelectionState(Lumaret::ReadOnlyDataBlock* block) = 0;
    // Copies what the block's selection names out of source into the edited layout: 0, -1, or -30
    // for bad arguments. The two values are not read; placement may be null.
    virtual int32_t PasteFrom(Lumaret::Layout* source, Lumaret::ReadOnlyDataBlock* block, int32_t unused1,
                              int32_t unused2, const Lumaret::Box* placement) = 0;
    // The listener's id (1, 2, 3, ..., never reused), or 0 for a null listener.
    virtual int32_t AddStateListener(LayoutStateChangeObserver* listener) = 0;
    // Removes the first listener of that id; an unknown id does nothing.
    virtual void RemoveStateListener(int32_t id) = 0;

protected:
    ~LayoutRecState() override = default;
};

// The object that holds an editing state (a dialog or a display): the state, without a reference.
class HasLayoutRecState {
public:
    virtual LayoutRecState* GetLayoutRecState() = 0;
    virtual ~HasLayoutRecState() = default;
};

// The state's property record: thirteen words and the edited layout, over which the property root is
// built (the descriptors locate the words by offsetof).
struct StatePropertyRecord {
    Lumaret::Structure* textAttributes = nullptr;
    Lumaret::Structure* graphicsAttributes = nullptr;
    Lumaret::Structure* textAndGraphicsAttributes = nullptr;
    Lumaret::Structure* controlPointAttributes = nullptr;
    Lumaret::Structure* multipleObjectPosition = nullptr;
    Lumaret::Structure* layoutProperties = nullptr;
    Lumaret::Structure* background = nullptr;
    Lumaret::Structure* actionAreas = nullptr;
    Lumaret::Structure* actions = nullptr;
    Lumaret::Structure* defaultAttributes = nullptr;
    Lumaret::Enumeration* currentObject = nullptr;
    const char* currentObjectValue = nullptr; // the name of the current object's element
    Lumaret::Structure* root = nullptr;
    LayoutRecInterface* editedLayout = nullptr; // one reference while set
};

// The property root's keys, in this order.
inline constexpr size_t kStatePropertyKeyCount = 11;
extern const KeyTableRow kStatePropertyKeys[kStatePropertyKeyCount];
// The structure identifier of the property root and the enumeration of "current object".
inline constexpr int32_t kStatePropertyStructureType = 65537;
inline constexpr int32_t kCurrentObjectEnumeration = 85546;

// A new state with one reference for the caller that edits no layout; null when memory runs out.
LayoutRecState* CreateLayoutRecState();

} // namespace Lumaret::Implementation

// Joins the state's own destroy code to the destroy list of its parts.
class DestroyCodeAnnoyance : public Lumaret::Implementation::HasDestroyCode {
public:
    void DestroyCode() override { StateDestroyCode(); }
    virtual void StateDestroyCode() = 0;

protected:
    ~DestroyCodeAnnoyance() override = default;
};

class LayoutRecStateImpl : public Lumaret::Implementation::LayoutRecState,
                           public DestroyCodeAnnoyance,
                           public virtual Lumaret::Implementation::ReferenceCount,
                           public virtual Lumaret::Implementation::AttachableAggregateTransactionSafety,
                           public virtual Lumaret::Implementation::ReportBackerSimple,
                           public virtual Lumaret::Implementation::RenderLayoutChanges,
                           public virtual Lumaret::Implementation::TextAttributesState {
public:
    using LayoutRecInterface = Lumaret::Implementation::LayoutRecInterface;
    using LayoutStateChangeObserver = Lumaret::Implementation::LayoutStateChangeObserver;

    LayoutRecStateImpl();
    LayoutRecStateImpl(const LayoutRecStateImpl&) = delete;
    LayoutRecStateImpl& operator=(const LayoutRecStateImpl&) = delete;

    // Builds the parts that need the finished object (attribute structures, catalogue, "current
    // object", property root, selection observers, observation master). False when one of them
    // cannot be made.
    bool InitialiseState();

    // LayoutRecState
    bool SetEditedLayout(LayoutRecInterface* layout) override;
    int32_t GetSelectionStateSize(uint32_t* size) override;
    int32_t SaveSelectionState(Lumaret::DataBlock* block) override;
    int32_t RestoreSelectionState(Lumaret::ReadOnlyDataBlock* block) override;
    int32_t PasteFrom(Lumaret::Layout* source, Lumaret::ReadOnlyDataBlock* block, int32_t unused1,
                      int32_t unused2, const Lumaret::Box* placement) override;
    int32_t AddStateListener(LayoutStateChangeObserver* listener) override;
    void RemoveStateListener(int32_t id) override;

    // Under the read lock: the edited layout (null when none or the lock is refused).
    LayoutRecInterface* GetLayoutRecInterface() override;
    // The edited layout's document handle; null without a layout.
    LDLayout GetLayoutRec() override;
    // Under the read lock: the property root.
    Lumaret::Structure* GetLayoutStructure() override;
    // A property below the root changed: the changed flag (and the values-changed flag for a change
    // value whose low byte is 0), then up to the parent link.
    int32_t ForwardChange(Lumaret::Implementation::ReportPath* path, uintptr_t value) override;

    // The layout's observers (the state as user value).
    static void OnStructureChange(const Lumaret::LayoutEvent* event, void* user);
    static void OnRenderChange(const Lumaret::ChangedObject* first, const Lumaret::ChangedObject* end,
                               void* user);
    static void OnObjectsChanged(const uint16_t* first, const uint16_t* end, void* user);
    static bool OnTransactionEnd(void* user);
    // The selection's observers.
    static void OnSelectionChanged(Lumaret::Implementation::LayoutStateSelection* selection, void* user);
    static void OnHighlightChanged(Lumaret::Implementation::LayoutStateSelection* selection, void* user);

    // For tests: the record and the registration ids at the edited layout (structure, flush, render,
    // objects).
    const Lumaret::Implementation::StatePropertyRecord& PropertyRecord() const { return record_; }
    struct LayoutRegistrations {
        int32_t structure = 0;
        int32_t flush = 0;
        int32_t render = 0;
        int32_t objects = 0;
    };
    LayoutRegistrations Registrations() const {
        return {structureObserverId_, flushObserverId_, renderObserverId_, objectsObserverId_};
    }

protected:
    // Releases the edited layout and frees the listeners.
    ~LayoutRecStateImpl() override;

    // The catalogue destroyed, "current object" and the property root released.
    void StateDestroyCode() override;

private:
    using Listener = std::pair<LayoutStateChangeObserver*, int32_t>;

    // Calls every listener in registration order (over a copy: a call may not change the list, but
    // the walk stays sound if one does).
    template <class Call> void ForEachListener(Call call);
    // The two steps of the hand-over of SetEditedLayout.
    static void WhileBothLocked(void* user);
    static void AfterHandOver(void* user);
    static LayoutRecStateImpl* FromUser(void* user);

    int32_t flushObserverId_ = 0;
    int32_t selectionObserverId_ = 0;
    int32_t highlightObserverId_ = 0;
    int32_t renderObserverId_ = 0;
    int32_t objectsObserverId_ = 0;
    Lumaret::Implementation::LayoutActions* actions_ = nullptr; // owned
    Lumaret::Implementation::StatePropertyRecord record_;
    int32_t structureObserverId_ = 0;
    std::vector<Listener> listeners_;
    int32_t lastListenerId_ = 0;
};
