// Generated schema classes: the control blocks and play-list entries of a program chain.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/ProgramChainControlKeys.h"

namespace DravelCore {

// "SPStreamControl" nodes (keys: DravelCore::SPStreamControlKeys).
class SPStreamControlEditorBase : public SchemaEditor {
public:
    // Both constructors hand this descriptor to SchemaEditor. It is constant-initialised in the
    // source file, so editors built during static initialisation already find it ready.
    static const SchemaClass kSchema;
    // Makes an editor that is not attached to a node; it needs a locator before its fields can be
    // used.
    SPStreamControlEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SPStreamControlEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Checks the editor and binds its own node to the "SPStreamControl" key table with the flags
    // (children are not bound: the kind has none).
    void BindNode(uint32_t flags) { BindSchema(flags); }

    // Getter and setter name the same StdFieldEditor type for a key. Keep the pair in step when
    // changing a field's type, or the value would be read differently from how it is written.
    bool GetAvailabilityFlag() const {
        return GetField<StdFieldEditor<bool>>(SPStreamControlKeys::AvailabilityFlag);
    }
    void SetAvailabilityFlag(bool v) {
        SetField<StdFieldEditor<bool>>(SPStreamControlKeys::AvailabilityFlag, v);
    }
    // One logical subpicture stream can decode a different stream for each display form, hence
    // four separate numbers. SetPGCStreamControlsFromDomain fills them from the subpicture tracks
    // that share a `logicalSequence`, told apart by `decodeType`.
    uint32_t GetDecodingSPStream4To3() const {
        return GetField<StdFieldEditor<uint32_t>>(SPStreamControlKeys::DecodingSPStream4To3);
    }
    // Writes this number alone; the letterbox, pan-scan and wide numbers keep their values, so a
    // caller that changes the mapping must set each one it means to change.
    void SetDecodingSPStream4To3(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SPStreamControlKeys::DecodingSPStream4To3, v);
    }
    uint32_t GetDecodingSPStreamLetterbox() const {
        return GetField<StdFieldEditor<uint32_t>>(SPStreamControlKeys::DecodingSPStreamLetterbox);
    }
    void SetDecodingSPStreamLetterbox(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SPStreamControlKeys::DecodingSPStreamLetterbox, v);
    }
    uint32_t GetDecodingSPStreamPanScan() const {
        return GetField<StdFieldEditor<uint32_t>>(SPStreamControlKeys::DecodingSPStreamPanScan);
    }
    void SetDecodingSPStreamPanScan(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SPStreamControlKeys::DecodingSPStreamPanScan, v);
    }
    uint32_t GetDecodingSPStreamWide() const {
        return GetField<StdFieldEditor<uint32_t>>(SPStreamControlKeys::DecodingSPStreamWide);
    }
    void SetDecodingSPStreamWide(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SPStreamControlKeys::DecodingSPStreamWide, v);
    }
};

// "AudStreamControl" nodes (keys: DravelCore::AudStreamControlKeys).
class AudStreamControlEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    AudStreamControlEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit AudStreamControlEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Checks the editor and binds its own node to the "AudStreamControl" key table with the flags
    // (children are not bound: the kind has none).
    void BindNode(uint32_t flags) { BindSchema(flags); }

    // SetPGCStreamControlsFromDomain marks one control available for each audio stream the domain
    // declares.
    bool GetAvailabilityFlag() const {
        return GetField<StdFieldEditor<bool>>(AudStreamControlKeys::AvailabilityFlag);
    }
    void SetAvailabilityFlag(bool v) {
        SetField<StdFieldEditor<bool>>(AudStreamControlKeys::AvailabilityFlag, v);
    }
    uint32_t GetDecodingAudioStreamNumber() const {
        return GetField<StdFieldEditor<uint32_t>>(AudStreamControlKeys::DecodingAudioStreamNumber);
    }
    // Stored as given, with no range test here; the limit of kMaxDomainAudioStreams is applied to
    // the declared stream count before the controls are set. SetPGCStreamControlsFromDomain maps
    // straight through: control i decodes stream i.
    void SetDecodingAudioStreamNumber(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(AudStreamControlKeys::DecodingAudioStreamNumber, v);
    }
};

// "NavigationControl" nodes (keys: DravelCore::NavigationControlKeys).
class NavigationControlEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    NavigationControlEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit NavigationControlEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Read only through this class: it offers no setter for the playback mode, nor for the still
    // time below.
    uint32_t GetPGPlaybackMode() const {
        return GetField<StdFieldEditor<uint32_t>>(NavigationControlKeys::PGPlaybackMode);
    }
    // The three links (go up, next, previous) are kept as strings rather than as pointers or
    // editors. A caller has to look the target up itself, and nothing in these accessors follows a
    // change to the target.
    std::string GetSrpIDReferenceGoUpPGCN() const {
        return GetField<StdFieldEditor<std::string>>(NavigationControlKeys::srpIDReferenceGoUpPGCN);
    }
    // Takes any string, without testing here that it names an existing search pointer.
    void SetSrpIDReferenceGoUpPGCN(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(NavigationControlKeys::srpIDReferenceGoUpPGCN, v);
    }
    std::string GetSrpIDReferenceNextPGCN() const {
        return GetField<StdFieldEditor<std::string>>(NavigationControlKeys::srpIDReferenceNextPGCN);
    }
    // Sets one direction only: linking a chain to its successor does not write the successor's
    // previous link, so a two-way link takes a second call on the other chain's control.
    void SetSrpIDReferenceNextPGCN(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(NavigationControlKeys::srpIDReferenceNextPGCN, v);
    }
    std::string GetSrpIDReferencePreviousPGCN() const {
        return GetField<StdFieldEditor<std::string>>(NavigationControlKeys::srpIDReferencePreviousPGCN);
    }
    void SetSrpIDReferencePreviousPGCN(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(NavigationControlKeys::srpIDReferencePreviousPGCN, v);
    }
    uint32_t GetStillTime() const {
        return GetField<StdFieldEditor<uint32_t>>(NavigationControlKeys::stillTime);
    }
};

// "ColorPalette" nodes (keys: DravelCore::ColorPaletteKeys).
class ColorPaletteEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ColorPaletteEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ColorPaletteEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Checks the editor and binds its own node to the "ColorPalette" key table with the flags
    // (children are not bound: the kind has none).
    void BindNode(uint32_t flags) { BindSchema(flags); }

    // The three components are separate fields, so changing a colour takes three setter calls, and
    // an error between them leaves a mix of old and new values.
    uint32_t GetCb() const { return GetField<StdFieldEditor<uint32_t>>(ColorPaletteKeys::Cb); }
    // The full 32-bit value is passed on; no masking or clamping to a component's range happens
    // here or in the two setters below.
    void SetCb(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ColorPaletteKeys::Cb, v); }
    uint32_t GetCr() const { return GetField<StdFieldEditor<uint32_t>>(ColorPaletteKeys::Cr); }
    void SetCr(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ColorPaletteKeys::Cr, v); }
    uint32_t GetLuminance() const { return GetField<StdFieldEditor<uint32_t>>(ColorPaletteKeys::Luminance); }
    void SetLuminance(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ColorPaletteKeys::Luminance, v); }
};

// "GlobalRCOverride" nodes (keys: DravelCore::GlobalRCOverrideKeys).
class GlobalRCOverrideEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    GlobalRCOverrideEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit GlobalRCOverrideEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Reads the boolean field with the key Root. Under C++ name hiding it also hides an inherited
    // GetRoot, such as the one ExistingEntries uses to build a locator, so on this type a plain
    // GetRoot() call gives the flag and not the tree's root.
    bool GetRoot() const { return GetField<StdFieldEditor<bool>>(GlobalRCOverrideKeys::Root); }
};

// "PlayList" nodes (keys: DravelCore::PlayListKeys).
class PlayListEditorBase : public SchemaEditor {
public:
    // This descriptor is the one in the group with a child, the `bp` entry point. The class adds
    // no accessor for it, so the child is known here through the schema table alone.
    static const SchemaClass kSchema;
    PlayListEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit PlayListEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

} // namespace DravelCore
