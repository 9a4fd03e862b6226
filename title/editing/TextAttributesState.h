// The attribute editors of an editing state: the nine structures that the property root shows (text,
// graphics, text and graphics, control point attributes, multiple object position, layout properties,
// background, action areas, default attributes), the editors behind them, and their refreshes after
// the layout or the selection changed. Each refresh reports the property path it concerns to the
// state's observation master, so that property views of that path refresh.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "title/editing/LayoutStateInterfaces.h"
#include "title/editing/LayoutStateSelection.h"
#include "title/framework/ChangeToggle.h"
#include "title/framework/ReferenceCount.h"
#include "title/framework/Transactions.h"
#include "title/layout/RenderLayoutChanges.h"
#include "title/layout/ReportLinks.h"

namespace Lumaret::Implementation {

class TextAttributesStateInterface : public virtual Lumaret::ReferenceCount,
                                     public virtual Lumaret::TransactionSafety,
                                     public virtual ReportBacker,
                                     public virtual HasLayoutRec,
                                     public virtual GetLayoutStructureClass {};

class TextAttributesState : public virtual TextAttributesStateInterface,
                            public virtual LayoutStateSelection,
                            public virtual LayoutStateTextInsert,
                            public virtual RenderLayoutChanges,
                            public virtual ChangeToggle,
                            public virtual HasObservationMaster {
public:
    // The attribute structures, in the order of the state's property record.
    enum Attribute : int32_t {
        kTextAttributes,
        kGraphicsAttributes,
        kTextAndGraphicsAttributes,
        kControlPointAttributes,
        kMultipleObjectPosition,
        kLayoutProperties,
        kBackground,
        kActionAreas,
        kDefaultAttributes,
        kAttributeCount
    };

    // One editor as the refreshes reach it.
    struct EditorRecord {
        Lumaret::ReferenceCount* editor = nullptr;
        int32_t attribute = -1;
    };

    TextAttributesState() = default;
    TextAttributesState(const TextAttributesState&) = delete;
    TextAttributesState& operator=(const TextAttributesState&) = delete;

    // Makes the nine structures over the state's lock and count; once. False when one cannot be made
    // (those made are kept for the destroy code).
    bool BuildStructures();
    // The structure of one attribute (no reference for the caller); null before BuildStructures.
    Lumaret::Structure* GetAttributeStructure(Attribute attribute) const;

    // The refreshes are virtual, so that a state can watch or extend them.
    // Under the write lock: rebinds the editors to the edited layout and refreshes them.
    virtual void Rebuild();
    // Under the write lock: refreshes every editor; nothing while a refresh is under way.
    virtual void RefreshAll();
    // The objects [first, end) changed: the editors hear of them, then refresh.
    virtual void ObjectsChanged(const uint16_t* first, const uint16_t* end);
    virtual void Refresh();
    // Reports "text attributes" / "text object properties" / "tabs".
    virtual void ListsChanged();
    // Reports "background" when the background editor shows that shader (without editors: any).
    virtual void BackgroundShaderChanged(uint32_t shaderId);
    // Reports "action areas".
    virtual void SettingsChanged();
    // Sorted ids; reports "text attributes" / "text specification".
    virtual void TextDescriptionsChanged(const std::vector<uint32_t>& ids);
    // Sorted ids; reports "text and graphics attributes" / "style data".
    virtual void StylesChanged(const std::vector<uint32_t>& ids);
    void ReportStyleDataChanged();
    // Under the write lock: both change flags set, and the link flag raised for the next refresh.
    void RequestLinkedRefresh();

    // Frees the structures and editors; the state's destroy code runs it once its own steps are done.
    // (Not named DestroyCode: that name would take over the render targets' destroy code.)
    void DestroyAttributes();

    // For tests: the link flag.
    bool LinkRequested() const { return linkRequested_; }

protected:
    virtual ~TextAttributesState() = default;

private:
    // Marks the path (names root first) at the observation master, when there is one.
    void ReportChangedPath(std::initializer_list<const char*> names);

    Lumaret::Structure* structures_[kAttributeCount] = {};
    Lumaret::ReferenceCount* editors_[kAttributeCount] = {};
    uint8_t refreshing_ = 0;
    uint8_t linkRequested_ = 0;
    std::vector<EditorRecord> editorRecords_;
    std::vector<EditorRecord> linkedEditorRecords_;
};

} // namespace Lumaret::Implementation
