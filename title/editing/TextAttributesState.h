// The editor set of an editing state: one property editor per group, the group structures that gather
// them under one name, and the nine structures that the property root shows (text, graphics, text and
// graphics, control point attributes, multiple object position, layout properties, background, action
// areas, default attributes); their creation, the commit of every change in one fixed order, and the
// refreshes after the layout or the selection changed. Each refresh reports the property paths it
// concerns to the state's observation master, so that property views of those paths refresh.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "title/editing/LayoutStateInterfaces.h"
#include "title/editing/LayoutStateSelection.h"
#include "title/editing/editors/ControlPointEditors.h"
#include "title/editing/editors/EditorTargets.h"
#include "title/editing/editors/PerLineEditor.h"
#include "title/editing/editors/PlacementEditors.h"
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

class ActionAreasEditor;
class BackgroundEditor;
class DefaultGraphicsPropertiesEditor;
class GraphicsPropertiesEditor;
class LayoutPropertiesEditor;
class LogoEditor;
class MultiPlacementEditor;
class PerCharacterAttributes;
class PlacementStructures;
class RenderGroupEditor;
class StyleEditor;
class StyleStructures;
class TextChainEditor;
class TextObjectPropertiesEditor;
class TextSelectionEditor;
class TextSpecEditor;
class TypeSpecStructures;

// What one retargeting handed the editors that follow the selection.
struct EditorTargetLists {
    std::vector<CharacterSpan> characterSpans;
    std::vector<LineSpan> lineSpans;
    std::vector<int32_t> chains;
    std::vector<uint32_t> textObjects;
    std::vector<uint32_t> graphicObjects;
    std::vector<uint32_t> renderGroups;
    std::vector<uint32_t> logos;
    std::vector<uint16_t> selectedObjects;
    std::vector<ControlPointRef> controlPoints;
};

class TextAttributesState : public virtual TextAttributesStateInterface,
                            public virtual LayoutStateSelection,
                            public virtual LayoutStateTextInsert,
                            public virtual RenderLayoutChanges,
                            public virtual ChangeToggle,
                            public virtual HasObservationMaster {
public:
    // The structures that the property root shows, in the order of the state's property record.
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

    TextAttributesState();
    TextAttributesState(const TextAttributesState&) = delete;
    TextAttributesState& operator=(const TextAttributesState&) = delete;

    // Makes the editors that are missing, their group structures and the structures the root shows,
    // and registers the deferred refresh with the selection; once. False when a structure the root
    // shows cannot be made.
    bool CreateEditors();
    // The structure of one attribute (no reference for the caller); null before CreateEditors.
    Lumaret::Structure* GetAttributeStructure(Attribute attribute) const;

    // The operations are virtual, so that a state can watch or extend them.
    // Writes every modified editor back to the document in one pass; a call made while one runs (from
    // a change report the commit raised) returns at once.
    virtual void CommitEditors();
    // Retargets and refreshes every editor, then reports every group and the two style paths.
    virtual void RefreshAllEditors();
    // The layout's changed objects [first, end): the editors are refreshed for them unless the
    // deferred refresh is pending (an empty range changes nothing).
    virtual void OnSelectionChanged(const uint16_t* first, const uint16_t* end);
    // When a selection change deferred the refresh: retargets, refreshes and reports every group.
    virtual void RunDeferredRefresh();
    // Reports "text attributes" / "text object properties" / "tabs".
    virtual void RefreshTabs();
    // Refreshes the background editor when it shows that shader.
    virtual void RefreshBackgroundIfCurrent(uint32_t shaderId);
    // Reports "action areas".
    virtual void RefreshActionAreas();
    // Refreshes the type specification structures; reports "text attributes" / "text specification".
    virtual void RefreshTextSpecification(const std::vector<uint32_t>& ids);
    // Sorted ids; when one is a target of the style structures: refreshes them and reports
    // "text and graphics attributes" / "style data".
    virtual void RefreshStyleData(const std::vector<uint32_t>& ids);
    void ReportStyleDataChanged();
    // Under the write lock: both change flags set, and the link flag raised for the next commit.
    void MarkLinkWithinObjects();

    // Frees the editors and the group structures; the state's destroy code runs it once its own steps
    // are done. (Not named DestroyCode: that name would take over the render targets' destroy code.)
    void DestroyEditors();

    // For tests: the link flag, the deferred-refresh flag, the background editor and the structure sets.
    bool LinkRequested() const { return linkWithinObjects_ != 0; }
    bool RefreshDeferred() const { return deferredRefresh_ != 0; }
    BackgroundEditor* Background() const { return background_; }
    StyleStructures* Styles() const { return styleStructures_; }
    TypeSpecStructures* TypeSpecs() const { return typeSpecStructures_; }
    // What the last retargeting handed out.
    const EditorTargetLists& EditorTargets() const { return targets_; }
    // The "text chain defaults" group (under "default attributes").
    Lumaret::Structure* ChainDefaultsGroup() const { return chainDefaultsGroup_; }

protected:
    virtual ~TextAttributesState();

private:
    // The layout the state edits, as the placement editors ask for it.
    class StateLayout final : public LayoutProvider {
    public:
        explicit StateLayout(TextAttributesState* state) : state_(state) {}
        LDLayout CurrentLayout() override;

    private:
        TextAttributesState* state_;
    };

    static void DeferRefresh(LayoutStateSelection* selection, void* user);
    LDLayout EditedLayout();
    void Suspend();
    void Resume();
    // Hands the selection to the editors that follow it.
    void RetargetEditors();
    void TargetCaret(LDLayout layout);
    void TargetTextRange(LDLayout layout, bool copy);
    void TargetTextObjects(LDLayout layout);
    void TargetGraphicObjects(LDLayout layout);
    // The selection's text objects: those of the range when it has any, else the selected ones.
    std::vector<uint16_t> TextObjectList();
    void RefreshBackground();
    // The refreshes that a whole refresh and a selection change share, in their order: the default
    // editors, then logo, control point, graphics properties, text object properties and render group.
    void RefreshDefaultsAndObjectEditors(LDLayout layout);
    void RefreshAfterSelectionChange();
    void ReportAllGroupsChanged();
    void ReportTextStyleChanged();
    // Marks the path (names root first) at the observation master, when there is one.
    void ReportChangedPath(std::initializer_list<const char*> names);

    StyleStructures* styleStructures_ = nullptr;
    TypeSpecStructures* typeSpecStructures_ = nullptr;
    PlacementStructures* placementStructures_ = nullptr;
    MultiPlacementEditor* multiPlacement_ = nullptr;
    LayoutPropertiesEditor* layoutProperties_ = nullptr;
    StyleEditor* defaultStyle_ = nullptr;
    TextSpecEditor* defaultTextSpec_ = nullptr;
    BackgroundEditor* background_ = nullptr;
    ActionAreasEditor* actionAreas_ = nullptr;
    GraphicsPropertiesEditor* graphicsProperties_ = nullptr;
    DefaultGraphicsPropertiesEditor* graphicDefaults_ = nullptr;
    TextObjectPropertiesEditor* textObjectProperties_ = nullptr;
    RenderGroupEditor* renderGroup_ = nullptr;
    PerCharacterAttributes* perCharacter_ = nullptr;
    TextChainEditor* textChain_ = nullptr;
    PerLineEditor* perLine_ = nullptr;
    ControlPointListEditor* controlPointList_ = nullptr;
    ControlPointPropertiesEditor* controlPoint_ = nullptr;
    TextSelectionEditor* textSelection_ = nullptr;
    // Rows 0, 2, 4 and 6 of the layout's text chain defaults.
    TextChainEditor* chainDefaults_[4] = {};
    LogoEditor* logo_ = nullptr;
    StateLayout layoutProvider_;
    EditorTargetLists targets_;

    // The records of the group structures: one structure pointer per key.
    Lumaret::Structure* textAttributesKeys_[6] = {};
    Lumaret::Structure* graphicsAttributesKeys_[1] = {};
    Lumaret::Structure* textAndGraphicsKeys_[5] = {};
    Lumaret::Structure* chainDefaultsKeys_[4] = {};
    Lumaret::Structure* defaultAttributesKeys_[4] = {};
    Lumaret::Structure* chainDefaultsGroup_ = nullptr;
    // The structures the root shows, and the placeholders of groups without an editor.
    Lumaret::Structure* structures_[kAttributeCount] = {};
    Lumaret::Structure* placeholders_[kAttributeCount] = {};
    uint8_t placeholderRecord_ = 0;

    uint8_t deferredRefresh_ = 0;
    int32_t deferRefreshId_ = 0;
    uint8_t linkWithinObjects_ = 0;
    uint8_t commitInProgress_ = 0;
    uint8_t created_ = 0;
};

} // namespace Lumaret::Implementation
