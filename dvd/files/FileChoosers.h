// File choosers: the dialogs that let the user pick files to open, a name to save under, or a folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvd/files/FileFlavors.h"
#include "dvd/files/FileSpec.h"

// A dialog hook procedure: (dialog, message, wParam, lParam) -> handled. The same type as the
// platform's file-dialog hook.
using FileChooserHook = uintptr_t (*)(uint32_t dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
// A window handle (32-bit); 0 is none.
using FileChooserWindow = uint32_t;

// The portable chooser: its settings and the operations every platform gives. The dialogs are
// modal, run on the caller's thread, and answer true when the user confirmed a choice, false when
// the user cancelled or the dialog could not be shown; out values are then left as they were
// (an out list of the open dialogs is emptied first). No lock: one thread at a time.
class BaseFileChooser {
public:
    BaseFileChooser(const std::string& title, FileChooserHook hook);
    BaseFileChooser(const BaseFileChooser&) = delete;
    BaseFileChooser& operator=(const BaseFileChooser&) = delete;

    virtual ~BaseFileChooser();
    virtual std::string GetTitle() const;
    // Each setter answers the previous value.
    virtual std::string SetTitle(const std::string& title);
    // Extension the save dialog adds to a name typed without one ("" for none).
    virtual std::string GetDefaultExtension() const;
    virtual std::string SetDefaultExtension(const std::string& extension);
    // The folder the dialogs open in; unset opens where the platform likes.
    virtual FileSpec SetFolder(const FileSpec& folder);
    virtual FileSpec GetFolder() const;
    virtual FileChooserHook GetHook() const;
    virtual FileChooserHook SetHook(FileChooserHook hook);
    virtual FileChooserWindow SetOwner(FileChooserWindow owner);
    virtual FileChooserWindow GetOwner() const;
    // Asks for a name to save under, offering the flavours as filters; `initialName` is the name
    // proposed. This base shows nothing and answers false.
    virtual bool SaveFile(const FileFlavorList& flavors, FileSpec& out, const std::string& initialName);
    // SaveFile without filters.
    virtual bool SaveFileAnyType(FileSpec& out, const std::string& initialName);
    // One file to open; the integer is not used.
    virtual bool OpenFile(const FileFlavorList& flavors, FileSpec& out, int32_t unused) = 0;
    virtual bool OpenFileOfFlavor(const FileFlavor& flavor, FileSpec& out, int32_t unused) = 0;
    // Several files to open (at most GetMaxFiles). This base asks OpenFile for one and, on
    // success, makes the list that one file.
    virtual bool OpenFiles(const FileFlavorList& flavors, std::vector<FileSpec>& out, int32_t unused);
    // As OpenFiles, with OpenFileOfFlavor.
    virtual bool OpenFilesOfFlavor(const FileFlavor& flavor, std::vector<FileSpec>& out, int32_t unused);
    virtual int32_t GetMaxFiles() const;
    // Stores n only when it is above 0; answers the previous maximum either way.
    virtual int32_t SetMaxFiles(int32_t n);
    virtual bool ChooseFolder(FileSpec& out) = 0;
    // The root folder of the current drive.
    virtual bool GetCurrentDriveRoot(FileSpec& out) = 0;

private:
    FileSpec folder_;
    FileChooserHook hook_;
    std::string title_;
    std::string defaultExtension_;
    FileChooserWindow owner_ = 0;
    int32_t maxFiles_ = 10;
};

// The chooser over the Windows common dialogs and the shell's folder browser.
class WinFileChooser : public BaseFileChooser {
public:
    WinFileChooser(const std::string& title, FileChooserHook hook);
    ~WinFileChooser() override;

    // Offers "Choose Directory" as the prompt. Only file-system folders can be picked.
    bool ChooseFolder(FileSpec& out) override;
    // False when the current folder cannot be read.
    bool GetCurrentDriveRoot(FileSpec& out) override;
    // The filter list of the save dialog must fit 1024 bytes (each name and pattern with its zero
    // byte, plus the closing zero); a longer list is refused (false, nothing shown). The
    // preselected filter is the filter index when it names one of the flavours.
    bool SaveFile(const FileFlavorList& flavors, FileSpec& out, const std::string& initialName) override;
    // OpenDialog with no extra flags; the first chosen file.
    bool OpenFile(const FileFlavorList& flavors, FileSpec& out, int32_t unused) override;
    // OpenFile with the flavour alone, or with no flavour when its pattern is empty.
    bool OpenFileOfFlavor(const FileFlavor& flavor, FileSpec& out, int32_t unused) override;
    // OpenDialog allowing several files.
    bool OpenFiles(const FileFlavorList& flavors, std::vector<FileSpec>& out, int32_t unused) override;
    bool OpenFilesOfFlavor(const FileFlavor& flavor, std::vector<FileSpec>& out, int32_t unused) override;

    // OpenFileOfFlavor with the flavour of `kind` in the file-kind table: its display text as the
    // name, its value as the code, its pattern as the second text. A kind without an entry throws
    // KV_X ('KVer' 1) before any dialog shows.
    virtual bool OpenFileOfKind(int32_t kind, FileSpec& out);
    // Zero-based index of the filter the dialogs preselect.
    virtual void SetFilterIndex(uint32_t index);
    // Binds `out` to the entry of a full path through the local file-system server. A path that
    // does not exist (yet) is accepted; every other failure of the lookup throws KV_X in the
    // 'MFer' domain with the layer's code and text.
    virtual void SpecFromPath(FileSpec& out, const std::string& path);
    // The open dialog: the flavours and then "All Files" (*.*) as filters, at most GetMaxFiles
    // names of 260 bytes, the extra dialog flags added (512 allows several files). The filter list
    // must fit 1000 bytes with the "All Files" pair; a longer list is refused (false, nothing
    // shown).
    virtual bool OpenDialog(const FileFlavorList& flavors, std::vector<FileSpec>& out, int32_t unused,
                            uint32_t extraFlags);

private:
    uint32_t filterIndex_ = 0;
};

// The chooser the engine creates: every operation goes to the WinFileChooser it owns. Its own
// settings stay at their defaults.
class FileChooser : public BaseFileChooser {
public:
    // Makes the implementation with the title and hook (an allocation failure throws ThrowKVErr 1).
    FileChooser(const std::string& title, FileChooserHook hook);
    // Takes over an implementation made by the caller; without one, every operation throws
    // ThrowKVErr 1.
    explicit FileChooser(std::unique_ptr<WinFileChooser> implementation);
    ~FileChooser() override;

    std::string GetTitle() const override;
    std::string SetTitle(const std::string& title) override;
    std::string GetDefaultExtension() const override;
    std::string SetDefaultExtension(const std::string& extension) override;
    FileSpec SetFolder(const FileSpec& folder) override;
    FileSpec GetFolder() const override;
    FileChooserHook GetHook() const override;
    FileChooserHook SetHook(FileChooserHook hook) override;
    FileChooserWindow SetOwner(FileChooserWindow owner) override;
    FileChooserWindow GetOwner() const override;
    bool SaveFile(const FileFlavorList& flavors, FileSpec& out, const std::string& initialName) override;
    bool SaveFileAnyType(FileSpec& out, const std::string& initialName) override;
    bool OpenFile(const FileFlavorList& flavors, FileSpec& out, int32_t unused) override;
    bool OpenFileOfFlavor(const FileFlavor& flavor, FileSpec& out, int32_t unused) override;
    bool OpenFiles(const FileFlavorList& flavors, std::vector<FileSpec>& out, int32_t unused) override;
    bool OpenFilesOfFlavor(const FileFlavor& flavor, std::vector<FileSpec>& out, int32_t unused) override;
    int32_t GetMaxFiles() const override;
    int32_t SetMaxFiles(int32_t n) override;
    bool ChooseFolder(FileSpec& out) override;
    bool GetCurrentDriveRoot(FileSpec& out) override;
    // The other chooser's title and folder, copied into this one's implementation.
    virtual void CopyFrom(const FileChooser& other);
    virtual void SetFilterIndex(uint32_t index);

private:
    WinFileChooser& Implementation() const;

    std::unique_ptr<WinFileChooser> implementation_;
};
