// Preview-player preferences ("Proof" below the preferences root) and the placements of its five windows.
#pragma once

#include <cstdint>
#include <string_view>

#include "dvd/tree/editors/SchemaEditor.h"

namespace GrenwickPrefs {

// One preview window's placement ("WinPos"): edges in screen pixels and whether the window is
// shown. A node with nothing stored reads as an open window with every edge 0; a value equal to
// its default is not stored, so it is not written to the preferences file either.
class WinPosEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    WinPosEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit WinPosEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    int32_t GetBottom() const;
    void SetBottom(int32_t value);
    int32_t GetLeft() const;
    void SetLeft(int32_t value);
    bool GetOpen() const;
    void SetOpen(bool value);
    int32_t GetRight() const;
    void SetRight(int32_t value);
    int32_t GetTop() const;
    void SetTop(int32_t value);
};
class WinPosEditor : public WinPosEditorBase {
public:
    using WinPosEditorBase::WinPosEditorBase;
    EditorBase* Clone() const override { return new WinPosEditor(*this); }
};

// The preview player's settings ("ProofPrefs", stored as the "Proof" child of the preferences
// root). Languages, country, region and the like are the player's own codes, stored as given.
// The window getters create the child when it is absent (a logged insertion) and bind it to
// "WinPos".
class ProofPrefsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ProofPrefsEditorBase() noexcept : SchemaEditor(kSchema) {}
    // Binds like every schema editor, but installs ProofPrefsChildFactory (exact names) as the
    // node's child factory.
    explicit ProofPrefsEditorBase(const EditorLocator& locator);

    int32_t GetAspect() const;
    void SetAspect(int32_t value);
    bool GetAudioLangFollowMenu() const;
    void SetAudioLangFollowMenu(bool value);
    int32_t GetAudioLanguage() const;
    void SetAudioLanguage(int32_t value);
    int32_t GetAudioMixMode() const;
    void SetAudioMixMode(int32_t value);
    int32_t GetCountry() const;
    void SetCountry(int32_t value);
    int32_t GetDecoderType() const;
    void SetDecoderType(int32_t value);
    int32_t GetLanguage() const;
    void SetLanguage(int32_t value);
    bool GetLFE() const;
    void SetLFE(bool value);
    int32_t GetParentalLevel() const;
    void SetParentalLevel(int32_t value);
    bool GetRealTimeMux() const;
    void SetRealTimeMux(bool value);
    int32_t GetRegion() const;
    void SetRegion(int32_t value);
    bool GetSubLangFollowMenu() const;
    void SetSubLangFollowMenu(bool value);
    int32_t GetSubpictureLanguage() const;
    void SetSubpictureLanguage(int32_t value);
    bool GetSubtitles() const;
    void SetSubtitles(bool value);
    bool GetSyncToEncoder() const;
    void SetSyncToEncoder(bool value);
    int32_t GetVersion() const;
    void SetVersion(int32_t value);

    WinPosEditor GetCaptionsWinPos();
    WinPosEditor GetNumericWinPos();
    WinPosEditor GetParamsWinPos();
    WinPosEditor GetRemoteWinPos();
    WinPosEditor GetVideoWinPos();
};
class ProofPrefsEditor : public ProofPrefsEditorBase {
public:
    using ProofPrefsEditorBase::ProofPrefsEditorBase;
    EditorBase* Clone() const override { return new ProofPrefsEditor(*this); }
};

// From a child path below "Proof" (components separated by "/") to the registered prototype of the
// node class there, or null. "" is the "Proof" node itself; "CaptionsWinPos", "NumericWinPos",
// "ParamsWinPos", "RemoteWinPos" and "VideoWinPos" (exact letter case) hand the rest of the path
// to WinPosChildFactory; any other name gives null.
EditorBase* ProofPrefsChildFactory(std::string_view path);
// "" gives the "WinPos" prototype; any other path null (a placement has no tree children).
EditorBase* WinPosChildFactory(std::string_view path);

// Registers the prototypes of both classes (engine start-up); may be called any number of times.
void RegisterPreviewPreferencePrototypes();

} // namespace GrenwickPrefs
