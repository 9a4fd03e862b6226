// Configuration managers over a presets folder, and the headless encoding-options dialog that works
// with them (its modal answer comes from the user-interface stand-in's message-box script).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "outside/encoder-framework/DependencyRegistry.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/encoder-framework/Services.h"

namespace Tondrel {

class CEncOptionsDialog;
class CPort;
class CWriteStream;
class IVPropertyCollection;
class IVWriter;

// The dialog's change sink: it keeps every change a handler reports, in the order reported, with
// one reference to each copy until the sink ends.
class CRecordingChangeSink final : public IVPropertyChangeSink {
public:
    struct Change {
        uint32_t key;     // of the tree's property
        IVProperty* copy; // the changed copy
        uint32_t kind;    // 1 value, range or choices; 2 made visible; 4 hidden
    };
    CRecordingChangeSink() = default;
    ~CRecordingChangeSink();
    CRecordingChangeSink(const CRecordingChangeSink&) = delete;
    CRecordingChangeSink& operator=(const CRecordingChangeSink&) = delete;

    VResult PropertyChanged(IVProperty* tree, IVProperty* copy, uint32_t kind) override;
    const std::vector<Change>& Changes() const { return changes_; }
    // The last change reported for the key, or null.
    const Change* Find(uint32_t key) const;
    void Clear();

private:
    std::vector<Change> changes_;
};

// A presets folder: its "*.preset" files (extension in any letter case) in name order, indexed
// from 0, named by their file name without the extension. Virtual operations in the framework's
// slot order; "next" operations answer kVErrNotFound past the last entry.
class CConfigManager {
public:
    CConfigManager() = default;
    virtual ~CConfigManager();
    CConfigManager(const CConfigManager&) = delete;
    CConfigManager& operator=(const CConfigManager&) = delete;

    // Stores the dialog as the manager's dialog reference.
    virtual VResult OnInitEncOptionsDialog(CEncOptionsDialog* dialog);
    virtual VResult OnGetNextPresetName(uint32_t index, std::u16string* name);
    // Reads preset index of the folder into CurrentPreset(); kVErrNotFound for a file whose name has a
    // letter the ANSI code page lacks (the file calls it is read through take code-page names).
    virtual VResult OnLoadPresetData(uint32_t index);
    // Writes the preset as "<name>.preset" in the folder, replacing one of that name; kVErrOutOfRange
    // for a name that holds a path character, or whose path has a letter the ANSI code page lacks.
    virtual VResult OnSavePresetData(const char16_t* name, const Preset& preset);
    virtual VResult OnDeletePreset(uint32_t index);
    // The dialog lists the framework's formats one by one: *name holds the listed format on entry
    // (empty when the dialog has none of its own to offer) and the manager may replace it; it sets
    // leaveOut (the format is not listed) and selected (the format is marked as current), either
    // of which may be null. The base keeps a listed name with both flags false and offers no name
    // of its own (kVErrNotFound for an empty one); it offers no import formats either.
    virtual VResult OnListNextEncodingFormat(uint32_t index, std::u16string* name, bool* leaveOut,
                                             bool* selected);
    // leaveOut is set when the preset should not be listed (the base lists every one).
    virtual VResult OnListNextPreset(uint32_t index, std::u16string* name, bool* leaveOut);
    // As OnListNextPreset; selected marks the preset as the dialog's current one (the base marks
    // none).
    virtual VResult OnListNextPresetEx(uint32_t index, bool systemList, std::u16string* name, bool* leaveOut,
                                       bool* selected);
    // hide is set for a property the dialog should not show (the base shows every one).
    virtual VResult OnListNextProperty(uint32_t propertyId, void* property, bool* hide);
    virtual VResult OnListNextCodec(uint32_t mediaType, uint32_t index, bool* leaveOut);
    virtual VResult OnListNextPresetImportFormat(uint32_t index, std::u16string* name);
    // The text of a status code, "" for success.
    virtual VResult OnFetchErrorOrWarningMessage(VResult code, std::u16string* message);
    virtual void SetActiveCategories(uint32_t categories);
    virtual uint32_t GetActiveCategories() const;
    virtual void SetDialogRef(CEncOptionsDialog* dialog);
    virtual CEncOptionsDialog* GetDialogRef() const;

    // The folder as a Windows path (a missing trailing backslash is added).
    VResult SetPresetsFolderPath(const char16_t* folder);
    const std::u16string& PresetsFolderPath() const { return folder_; }
    // Reads preset index of the folder as a system preset into CurrentPreset().
    VResult LoadSystemPresetData(uint32_t index);
    const Preset& CurrentPreset() const { return current_; }
    // Replaces the current preset (a dialog starting from a preset it was given).
    void SetCurrentPreset(Preset preset) { current_ = std::move(preset); }

protected:
    // The preset file names of the folder, in name order.
    std::vector<std::string> PresetFiles() const;

private:
    std::u16string folder_;
    Preset current_;
    uint32_t categories_ = 0;
    CEncOptionsDialog* dialog_ = nullptr;
};

// The DVD-legal manager offers the one DVD encoding format in place of the framework's list.
class CDVDLegalConfigManager : public CConfigManager {
public:
    VResult OnListNextEncodingFormat(uint32_t index, std::u16string* name, bool* leaveOut,
                                     bool* selected) override;
};

// The formats the framework's dialog lists, in order (RealMedia and QuickTime are listed but have
// no writer here).
inline constexpr const char16_t* kDialogFormats[] = {u"MPEG1",      u"MPEG2",     u"MPEG1-VCD",
                                                     u"MPEG2-SVCD", u"MPEG2-DVD", u"Windows Media",
                                                     u"RealMedia",  u"QuickTime"};

// What the user does in the next scripted showing of DoDialog(mode, text, reserved): pick a format
// (empty: leave it), pick a preset by name (empty: keep the marked one), then accept or cancel.
struct OptionsDialogAnswer {
    std::u16string format;
    std::u16string preset;
    bool accept = true;
};
// Queued answers are taken one per showing, across every dialog of the process.
void QueueOptionsDialogAnswer(const OptionsDialogAnswer& answer);
void ClearOptionsDialogAnswers();

class CEncOptionsDialog {
public:
    // owner is the window of the user-interface stand-in that owns the shown dialog (0: none).
    explicit CEncOptionsDialog(uint32_t owner = 0, uint32_t reserved = 0);
    virtual ~CEncOptionsDialog();
    CEncOptionsDialog(const CEncOptionsDialog&) = delete;
    CEncOptionsDialog& operator=(const CEncOptionsDialog&) = delete;

    // Makes the dialog's services manager with the caller's provider.
    VResult Init(ServiceProvider provider);
    // The manager the dialog works with (null: none). With adopt the dialog owns it from now on and
    // deletes it when it is replaced or the dialog ends; a manager the dialog owned before is
    // deleted now. kVOk.
    virtual VResult SetConfigManager(CConfigManager* manager, bool adopt = false);
    CConfigManager* GetConfigManager() const { return manager_; }
    IVServicesManager* GetServiceManager() const { return services_; }
    // The current manager's presets folder by the two-call rule of CopyTextTwoCall; kVErrNotFound
    // without a manager.
    VResult GetPresetsFolderPath(char16_t* buffer, uint32_t* length) const;
    VResult SetPresetsFolderPath(const char16_t* folder);
    // The writer of the preset the dialog edits, with a new reference; kVErrNotFound when it has
    // none. SetWriter keeps one reference (null: none).
    VResult AcquireWriter(IVWriter** writer);
    void SetWriter(IVWriter* writer);
    // The component object's interface (QueryInterface on it); kVErrNotFound for a component the
    // dialog does not have. SetComponent keeps one reference.
    VResult AcquireComponentInterface(uint32_t component, const _VGUID& id, void** out);
    void SetComponent(uint32_t component, IVUnknown* object);

    // The scripted modal dialog: OnSetupDialog and the manager's OnInitEncOptionsDialog (a failure
    // is the answer; kVErrNotFound without a manager), the formats of
    // kDialogFormats listed through the manager, the answer's format given to OnFormatChanged, the
    // manager's presets listed (index, true), the answer's preset (or the one marked while
    // listing) loaded and given to OnPresetChosen, and the answer's choice. Without a queued answer
    // the choice is a message box (OK or Cancel) answered from the user-interface stand-in's
    // script. 0 accepted, 1 cancelled.
    // With reserved (the preset-loaded flag) not 0 and a preset given by LoadPresetData, the
    // showing starts from that preset: it becomes the manager's current preset, the marked one is
    // not loaded, and only a preset the answer names replaces it.
    VResult DoDialog(uint32_t mode, const char16_t* text, uint32_t reserved);
    // Reads a preset from the stream's position (the stream is put back where it was) for the
    // showings of DoDialog with the preset-loaded flag. The reader's failure is the answer, and
    // the preset given before is kept.
    VResult LoadPresetData(CPort& stream);
    // The format marked current in the last listing (empty: none), and the listed formats.
    const std::u16string& MarkedFormat() const { return markedFormat_; }
    const std::vector<std::u16string>& ListedFormats() const { return listedFormats_; }
    // Bytes of the current preset as the framework stores it; kVErrNotFound before one is loaded.
    VResult GetCurrentPresetSize(uint32_t* size) const;
    VResult SaveCurrentPresetData(CWriteStream& stream) const;

    // The modal dialog: the manager's OnInitEncOptionsDialog, then OnInit, then the user's answer,
    // which headless is a message box (OK or Cancel) answered from the user-interface stand-in's
    // script. OK saves the current preset under its name and sets *accepted. kVErrNotFound
    // without a manager.
    VResult DoDialog(uint32_t owner, bool* accepted);
    // Loads preset index through the manager and calls OnSelectPreset.
    VResult LoadPreset(uint32_t index);
    VResult SaveCurrentPresetData();
    // Bit masks of the dialog's elements.
    void SetVisibleElements(uint32_t elements, bool visible);
    void SetEnabledElements(uint32_t elements, bool enabled);
    uint32_t VisibleElements() const { return visible_; }
    uint32_t EnabledElements() const { return enabled_; }
    // True once the user accepted the dialog.
    bool UserInteracted() const { return interacted_; }
    // Shows the text in a stop box.
    void DisplayErrorMessage(const char* text);
    // Shows the text in a stop box under the title, both converted to the process's code page;
    // style is added to the box's OK and stop icon.
    void DisplayErrorMessage(const char16_t* title, const char16_t* text, uint32_t style);
    // The user imports a preset file: its contents are read from the stream's position and
    // OnImportPreset decides. An accepted preset becomes ImportedPreset() and kVOk is answered;
    // a refused one changes nothing and answers kVErrNotFound. The stream is put back where it was.
    VResult ImportPreset(CPort& stream);
    // The last preset accepted by ImportPreset (none before).
    const std::optional<Preset>& ImportedPreset() const { return imported_; }
    // The user edits the property of the key in the dialog's property pane: a copy keeps the
    // previous value, the bytes are set through the property's IVProperty (its refusal is the
    // answer, and no handler runs), then the handlers registered for the key run in mode 2 with the
    // sink. kVErrNullPointer for a null registry, root or sink; the lookup's failure for a key the
    // root lacks.
    VResult ChangeProperty(IVDependencyRegistry* registry, IVPropertyCollection* root, uint32_t key,
                           const void* bytes, uint32_t length, IVPropertyChangeSink* sink);

protected:
    // Called first when the scripted dialog is set up.
    virtual VResult OnSetupDialog() { return kVOk; }
    // The user picked another format (number, name); false keeps the old one.
    virtual bool OnFormatChanged(uint32_t /*number*/, const char16_t* /*name*/) { return true; }
    virtual bool OnPresetChosen(uint32_t /*number*/, const char16_t* /*name*/) { return true; }
    virtual bool OnPresetSaved(uint32_t /*number*/, uint32_t /*second*/, const char16_t* /*name*/) {
        return true;
    }
    virtual VResult OnInit() { return kVOk; }
    virtual VResult OnSelectFormat(uint32_t /*index*/) { return kVOk; }
    virtual VResult OnSelectPreset(uint32_t /*index*/) { return kVOk; }
    virtual VResult OnSelectPresetEx(uint32_t /*index*/, bool /*systemList*/) { return kVOk; }
    virtual VResult OnCreateNewWriter() { return kVOk; }
    virtual VResult OnImportPreset(const char16_t* /*path*/) { return kVNotSupported; }
    // Accepts a stream that holds a readable preset from its position; the position is left where
    // it was either way.
    virtual bool OnImportPreset(CPort& stream);
    virtual VResult OnExistsPreset(const char16_t* name, bool* exists);

private:
    void ListFormats();
    // The listed preset of the name, or the marked one (name empty); none when neither is found.
    std::optional<uint32_t> ListPresets(const std::u16string& wanted);

    IVServicesManager* services_ = nullptr;
    CConfigManager* manager_ = nullptr;
    bool ownsManager_ = false;
    IVWriter* writer_ = nullptr;
    std::vector<std::pair<uint32_t, IVUnknown*>> components_;
    std::u16string markedFormat_;
    std::vector<std::u16string> listedFormats_;
    uint32_t owner_ = 0; // window of the user-interface stand-in
    uint32_t visible_ = 0xFFFFFFFF;
    uint32_t enabled_ = 0xFFFFFFFF;
    bool interacted_ = false;
    std::optional<Preset> imported_;
    std::optional<Preset> loaded_;
};

} // namespace Tondrel
