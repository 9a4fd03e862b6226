// Generated schema classes: entry points, remote commands, part-of-title text data and the asset palette.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/tree/undo/TreeCache.h"
#include "dvd/vocabulary/EntryPointKeys.h"

namespace DravelCore {

// "EntryPoint" nodes (keys: DravelCore::EntryPointKeys).
class EntryPointEditorBase : public SchemaEditor {
public:
    // One descriptor shared by all editors of this class; both constructors hand it to
    // SchemaEditor, and SetPrototype stores the class prototype through it.
    static const SchemaClass kSchema;
    // Makes an editor bound to no node, the form in which EntryPointEditor is registered as
    // prototype and in which the list lookups report that nothing was found.
    EntryPointEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit EntryPointEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Whether a change notification's changed-key names hold "pgcRelativeTime" (exact name).
    static bool IsPgcRelativeTimeChanged(const AVUndo::NameSet& changedKeys) {
        // The name is spelled out here instead of being taken from
        // EntryPointKeys::pgcRelativeTime, so the two have to be kept equal. Other names in the
        // set make no difference.
        return changedKeys.count("pgcRelativeTime") != 0;
    }
    // Stores a clone of the editor as the entry-point class prototype, deleting the one before.
    static void SetPrototype(const EditorBase& prototype) { kSchema.SetPrototype(prototype); }
    // CheckValid, then binds the entry point's own node to the entry-point key table with the flags.
    void BindNode(uint32_t flags) { BindSchema(flags); }

    bool GetAccessRestrictionFlag() const {
        return GetField<StdFieldEditor<bool>>(EntryPointKeys::accessRestrictionFlag);
    }
    // Returns the raw text; EntryPointEditor::IsJumpPoint and IsProgramEntry interpret it.
    std::string GetBPointType() const {
        return GetField<StdFieldEditor<std::string>>(EntryPointKeys::bPointType);
    }
    // Takes any text unchecked. EntryPointEditor::SetPointKind is the way to store a kind by its
    // code.
    void SetBPointType(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(EntryPointKeys::bPointType, v);
    }
    // The flag that makes an entry point a chapter for CountPTT, GetPTTNumber and GetNthPTT of the
    // list.
    bool GetIsPTT() const { return GetField<StdFieldEditor<bool>>(EntryPointKeys::isPTT); }
    void SetIsPTT(bool v) { SetField<StdFieldEditor<bool>>(EntryPointKeys::isPTT, v); }
    // Read afresh by the list's searches for each element they visit, so a changed time counts
    // from the next search on.
    double GetPgcRelativeTime() const {
        return GetField<StdFieldEditor<double>>(EntryPointKeys::pgcRelativeTime);
    }
    // Changes the time only and leaves the entry point where it stands in its list. To keep the
    // list ascending, follow it with EntryPointArray::Resort; FindLastInRange and InsertAtTime
    // depend on that order.
    void SetPgcRelativeTime(double v) {
        SetField<StdFieldEditor<double>>(EntryPointKeys::pgcRelativeTime, v);
    }
    bool GetSeamlessFlag() const { return GetField<StdFieldEditor<bool>>(EntryPointKeys::seamlessFlag); }
    void SetSeamlessFlag(bool v) { SetField<StdFieldEditor<bool>>(EntryPointKeys::seamlessFlag, v); }
    // Selection is a field of the node and not state of an editor object, so separate editors on
    // the same node share it. CountSelected, EraseSelected and the selected walk of the list read
    // it here.
    bool GetSelected() const { return GetField<StdFieldEditor<bool>>(EntryPointKeys::selected); }
    void SetSelected(bool v) { SetField<StdFieldEditor<bool>>(EntryPointKeys::selected, v); }
    uint32_t GetStillTime() const { return GetField<StdFieldEditor<uint32_t>>(EntryPointKeys::stillTime); }
    void SetStillTime(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(EntryPointKeys::stillTime, v); }
    // UTF-16 text; EntryPointEditor::GetUserNameText converts it to the narrow code page for
    // display.
    std::u16string GetUserName() const {
        return GetField<StdFieldEditor<std::u16string>>(EntryPointKeys::userName);
    }
    void SetUserName(const std::u16string& v) {
        SetField<StdFieldEditor<std::u16string>>(EntryPointKeys::userName, v);
    }
    bool GetUserSeamlessFlag() const {
        return GetField<StdFieldEditor<bool>>(EntryPointKeys::userSeamlessFlag);
    }
    void SetUserSeamlessFlag(bool v) { SetField<StdFieldEditor<bool>>(EntryPointKeys::userSeamlessFlag, v); }
    bool GetVOBUStill() const { return GetField<StdFieldEditor<bool>>(EntryPointKeys::VOBUStill); }
    // Returns a locator, not a typed editor; EntryPointEditor::GetCellCommandArray wraps it in a
    // CommandArray. It is not const because fetching the child may create it.
    EditorLocator GetCellCommandNode() { return GetChildContainer(EntryPointKeys::CellCommand); }
    EditorLocator GetTXTDT_LUNode() { return GetChildContainer(EntryPointKeys::TXTDT_LU); }
    // Uses GetChildTree where the two above use GetChildContainer, since TXTDT_PTT is a single
    // node with children of its own and not an array.
    EditorLocator GetTXTDT_PTTNode() { return GetChildTree(EntryPointKeys::TXTDT_PTT); }
};

// "RemoteCommand" nodes (keys: DravelCore::RemoteCommandKeys).
class RemoteCommandEditorBase : public SchemaEditor {
public:
    // Its child table has one command array for each accessor below.
    static const SchemaClass kSchema;
    RemoteCommandEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit RemoteCommandEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // As with the accessors after it, the key picks the list, and the caller wraps the locator in
    // a list editor to reach the commands.
    EditorLocator GetAngleCommandNode() { return GetChildContainer(RemoteCommandKeys::AngleCommand); }
    EditorLocator GetAudioCommandNode() { return GetChildContainer(RemoteCommandKeys::AudioCommand); }
    EditorLocator GetChapterCommandNode() { return GetChildContainer(RemoteCommandKeys::ChapterCommand); }
    EditorLocator GetRootCommandNode() { return GetChildContainer(RemoteCommandKeys::RootCommand); }
    EditorLocator GetSubtitleCommandNode() { return GetChildContainer(RemoteCommandKeys::SubtitleCommand); }
    EditorLocator GetTitleCommandNode() { return GetChildContainer(RemoteCommandKeys::TitleCommand); }
};

// "TXTDT_PTT" nodes (keys: DravelCore::TXTDT_PTTKeys).
class TXTDT_PTTEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    TXTDT_PTTEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit TXTDT_PTTEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Reaches the TXTDT_LU array under the TXTDT_PTT node, which is a different array from the one
    // EntryPointEditorBase::GetTXTDT_LUNode gives for the entry point itself.
    EditorLocator GetTXTDT_LUNode() { return GetChildContainer(TXTDT_PTTKeys::TXTDT_LU); }
};

// "Palette" nodes (keys: DravelCore::PaletteKeys).
class PaletteEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    PaletteEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit PaletteEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Gives the single PaletteEntry at the top of the tree; the further entries hang below it
    // through PaletteEntryEditorBase::GetEntriesNode.
    EditorLocator GetPaletteEntryNode() { return GetChildTree(PaletteKeys::PaletteEntry); }
};

// "PaletteEntry" nodes (keys: DravelCore::PaletteEntryKeys).
class PaletteEntryEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    PaletteEntryEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit PaletteEntryEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Stored in the node like the selection flag below, so the state belongs to the tree and
    // outlives the editor that set it.
    bool GetIsExpanded() const { return GetField<StdFieldEditor<bool>>(PaletteEntryKeys::IsExpanded); }
    void SetIsExpanded(bool v) { SetField<StdFieldEditor<bool>>(PaletteEntryKeys::IsExpanded, v); }
    // A flag of its own, not derived from the Entries array: setting it adds or removes no
    // children.
    bool GetIsGroup() const { return GetField<StdFieldEditor<bool>>(PaletteEntryKeys::IsGroup); }
    void SetIsGroup(bool v) { SetField<StdFieldEditor<bool>>(PaletteEntryKeys::IsGroup, v); }
    bool GetIsSelected() const { return GetField<StdFieldEditor<bool>>(PaletteEntryKeys::IsSelected); }
    void SetIsSelected(bool v) { SetField<StdFieldEditor<bool>>(PaletteEntryKeys::IsSelected, v); }
    std::string GetRef() const { return GetField<StdFieldEditor<std::string>>(PaletteEntryKeys::Ref); }
    void SetRef(const std::string& v) { SetField<StdFieldEditor<std::string>>(PaletteEntryKeys::Ref, v); }
    // Signed, unlike the unsigned still time of an entry point, so negative values can be stored.
    int32_t GetStreamID() const { return GetField<StdFieldEditor<int32_t>>(PaletteEntryKeys::StreamID); }
    void SetStreamID(int32_t v) { SetField<StdFieldEditor<int32_t>>(PaletteEntryKeys::StreamID, v); }
    // The elements are PaletteEntry nodes again, so code that walks the whole palette has to
    // descend through this call level by level.
    EditorLocator GetEntriesNode() { return GetChildContainer(PaletteEntryKeys::Entries); }
};

} // namespace DravelCore
