// The project root editor: the entry to every part of a project, its file locations and its lists.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/model/ProjectRootSchemas.h"

// The editors the getters return by value: a caller that uses one includes its header.
class AMGEditor;
class AOSEditor;
class CMDEditor;
class DREditorCache;
class DROverViewEditor;
class FadeSet;
class FileRef;
class FileSpec;
class GlobalPaletteArray;
class HistoryEditor;
class MMenuEncParmsEditor;
class PaletteEditor;
class PGCArray;
class PGCEditor;
class RemoteCommandEditor;
class SessionFileMgrCache;
class SFEditor;
class SFSet;
class StreamAttributesEditor;
class StreamRefEditor;
class SVCDEditor;
class TesmarCacheEditor;
class TranscodeParamsEditor;
class VMGEditor;
class VolInfoEditor;
class VTSArray;
class VTSEditor;
struct ChangeMark;
namespace Image {
class ImageScript;
} // namespace Image

// The editor of a project's root node ("DR"). A view like every editor: any number may exist over
// one root, and none owns it. What is not saved with the tree (file locations, the saved mark, the
// temporary-copy flag) lives in the root's DREditorCache, made on first need.
//
// Child editors are returned by value and made through the root's node getters, which create the
// child when it is absent (GetAudioZone excepted). Look-ups by a name that is absent give unbound
// editors; every operation on an unbound DREditor raises the framework's invalid-editor error.
class DREditor : public DravelCore::DREditorBase {
public:
    DREditor() noexcept = default;
    explicit DREditor(const EditorLocator& locator) : DREditorBase(locator) {}
    // Bound to the root node, which is its own document root, with the given accessor.
    DREditor(AVTreeMultiNode* root, const AVUndoAccessor& accessor);
    DREditor(const DREditor& other) = default;
    DREditor& operator=(const DREditor& other) = default;
    ~DREditor() override;
    EditorBase* Clone() const override { return new DREditor(*this); }

    // The project-level prototype registration of engine start-up (EditorPrototypes.cpp).
    static void RegisterPrototypes();

    // Checks the editor, then binds the whole tree: flags 8 for a new project, 10 for one read
    // from a file. A refused node raises KV_X ('DVer', -19013) with the tree's message and the
    // node's path as context ("DR/PGC/Apgc"); see SchemaClass::BindDocument.
    void BindSchema(uint32_t flags);

    // ---- The cache. A client cache of another class on the root raises KV_X ('KVer', 1).
    DREditorCache& GetEditorCache();
    FileSpec GetProjectFile();
    void SetProjectFile(const FileSpec& file);
    // The parent folder of the project file; unset while the project file is unset.
    FileSpec GetProjectFileFolder();
    // The stored project folder when set, else GetProjectFileFolder.
    FileSpec GetProjectFolder();
    void SetProjectFolder(const FileSpec& folder);
    // The stored temporary folder when set, else the entry "Tesmar" of the system's temporary
    // folder (named, not created).
    FileSpec GetTempFolder();
    void SetTempFolder(const FileSpec& folder);
    bool IsTemporaryCopy();
    void SetTemporaryCopy(bool on);
    // The project file exists and is read-only; else the folder holding it exists and is
    // read-only. False while no project file is set.
    bool IsProjectReadOnly();
    ChangeMark GetSavedChangeMark();
    void SetSavedChangeMark(const ChangeMark& mark);
    // The undo log's last action and change; none when the accessor is unbound or the log empty.
    ChangeMark GetCurrentChangeMark() const;
    void MarkSaved();
    bool IsModified();

    // ---- Child editors (created when absent, except GetAudioZone).
    AMGEditor GetAMG();
    bool HasAMG() const;
    // Unbound when the root has no "AudioZone"; never creates it.
    AOSEditor GetAudioZone();
    // The frame-cache description (hides EditorBase::GetCache, the client cache: use
    // GetEditorCache for that).
    TesmarCacheEditor GetCache();
    CMDEditor GetCmdEditor();
    FileRef GetDirectoryReference();
    HistoryEditor GetHistory();
    StreamRefEditor GetJacket_P();
    MMenuEncParmsEditor GetMMenuEncParms();
    DROverViewEditor GetOverview();
    PaletteEditor GetPalette();
    RemoteCommandEditor GetRemoteCommand();
    SVCDEditor GetSVCD();
    TranscodeParamsEditor GetTranscodeParams();
    VMGEditor GetVMG();
    VolInfoEditor GetVolInfo();

    // ---- Lists of the root.
    VTSArray GetVTSArray();
    PGCArray GetPGCArray();
    SFSet GetSessionFilesSet();
    FadeSet GetFadesSet();
    GlobalPaletteArray GetGlobalPaletteArray();

    // ---- Title sets.
    uint32_t GetVTSCount();
    VTSEditor GetVTSAt(uint32_t index);
    VTSEditor GetVTSByName(const std::string& name);
    // A new empty "vts" element at the index (bound to its class when the root is bound).
    VTSEditor InsertVTSAt(uint32_t index);
    VTSEditor AppendVTS();
    void RemoveVTS(uint32_t index);

    // ---- Program chains.
    uint32_t GetPGCCount();
    PGCEditor GetPGCAt(uint32_t index);
    PGCEditor GetPGCByName(const std::string& name);
    PGCEditor InsertPGCAt(uint32_t index);
    PGCEditor AppendPGC();
    PGCEditor InsertPGCCopyAt(const PGCEditor& pgc, uint32_t index);
    PGCEditor AppendPGCCopy(const PGCEditor& pgc);
    // The first program chain, in list order, of domain 1 (first play); unbound when none.
    PGCEditor GetFirstPlayPGC();
    // Appends a new, unplaced program chain with the defaults every new chain starts with (time
    // interval 1, the default 16-entry subpicture palette, no global palette, one "PGENTRY" chapter
    // entry point at 0, a valid track count) and binds `pgc` to it (dvd/session/model/PGCDefaults.cpp).
    void AddPGC(PGCEditor& pgc);

    // ---- Overview shortcuts.
    int32_t GetSelectionFocus();
    void SetSelectionFocus(int32_t focus);

    // ---- Session files.
    SFEditor GetSessionFileByName(const std::string& name);
    bool HasSessionFile(const std::string& name);
    void RemoveSessionFile(const std::string& name);
    // A new entry whose session refers to the file (relative to the project file); its name in
    // `name`.
    void AddSessionFile(std::string& name, const FileSpec& file);
    SFEditor GetOrAddSessionFile(const std::string& name);
    SFEditor AddSessionFileEntry();
    // The first entry, in set order, that is no menu entry and whose first stream's first part
    // names the file: paths compared without extension and without regard to case. Unbound when
    // none.
    SFEditor FindSessionFileOfSource(const FileSpec& file);
    // The first session entry whose session-file reference names the file (case ignored).
    SFEditor FindSessionFileOfSessionFile(const FileSpec& file);
    void ClearSessionFileCache();
    SessionFileMgrCache* GetSessionFileMgrCache();
    // The session-file set takes ownership of the cache (null: none).
    void SetSessionFileMgrCache(SessionFileMgrCache* cache);

    // ---- Volume information.
    // The disc-image script of the volume information (both created when absent).
    Image::ImageScript GetImageScript();
    eProjectType GetProjectType();
    void SetProjectType(eProjectType type);
    // Project type 2 (VCD), 1 (SVCD), either of them; type 0 is DVD.
    bool IsVCDProject();
    bool IsSVCDProject();
    bool IsVideoCDProject();
    // The number of menu program chains of the `PGC` array.
    uint32_t CountMenus();

    // ---- Directory reference.
    void SetDirectoryReference(const EditorBase& reference);
    void SetDirectoryReferencePath(const std::string& path);
    void SetDirectoryReferenceFile(const FileSpec& file);
    // The full path the reference resolves to (against the project file); "" when it is empty.
    std::string GetDirectoryReferencePath();
    // The folder the reference resolves to; unset when the reference is empty.
    void GetDirectoryReferenceFolder(FileSpec& out);
    void SetSVCD(const EditorBase& svcd);

    // ---- Navigation queries over the whole project. Titles are numbered across the disc: title
    // sets in the order of `VTS`, titles in the order of each set's `VTSTT`, from 1; 0 answers
    // "not found". Names are node names, compared exactly; a name that names nothing (the empty
    // name included) is not found. Domain numbers are a program chain's (PGCEditor).

    // The disc number of the first title of that node name.
    uint32_t GetTitleNumber(const std::string& titleName);
    // GetTitleNumber of the named program chain's `ttIDReference`; 0 without such a chain.
    uint32_t GetTitleNumberOfPGC(const std::string& pgcName);
    // The 1-based position of the named title within the named title set.
    uint32_t GetTitleNumberInVTS(const std::string& vtsName, const std::string& titleName);
    // GetTitleNumberInVTS with the named program chain's `ttIDReference`.
    uint32_t GetTitleNumberInVTSOfPGC(const std::string& vtsName, const std::string& pgcName);
    // The node name of the entry program chain of disc title `titleNumber`; "" for 0, for a number
    // above the title count and for a title without an entry program chain.
    void GetTitleEntryPGCName(std::string& out, uint32_t titleNumber);
    // The node name of title `titleNumber` (from 1) of the named title set; "" when the set or the
    // title does not exist.
    void GetTitleNameInVTS(std::string& out, const std::string& vtsName, uint32_t titleNumber);
    // The title-wide chapter number of the entry point (VTSEditor::GetPTTNumber over the project's
    // program chains); 0 when it cannot be placed or the title set does not exist.
    int32_t GetPTTNumberInVTS(const std::string& vtsName, const std::string& pgcName,
                              const std::string& entryPointName);
    // The titles of all title sets.
    uint32_t GetTitleCount();
    // The 1-based position of the search pointer of node name `srpName`. Domain 2: within the
    // video manager's menu language unit of the language code (low 16 bits of `language`); 3:
    // within the named title set's menu unit of the code; 4: within the named title set's title
    // search pointers; 6: within the audio manager's menu unit of the code. 0 for any other
    // domain and when the unit or the search pointer does not exist. Creates no language unit.
    uint32_t GetSRPNumber(int32_t domain, const std::string& vtsName, uint32_t language,
                          const std::string& srpName);
    // GetSRPNumber with the named program chain's `srpIDReference`; 0 without such a chain.
    uint32_t GetSRPNumberOfPGC(int32_t domain, const std::string& vtsName, uint32_t language,
                               const std::string& pgcName);
    // The stream attributes of a domain: unbound for 1, the video manager's menu attributes for 2,
    // the named title set's menu attributes for 3 and its title attributes for every other domain
    // (unbound when the title set does not exist).
    void GetStreamAttributes(int32_t domain, const std::string& vtsName, StreamAttributesEditor& out);
    // The stream attributes whose video block holds a domain's copy-protection settings: the video
    // manager's menu attributes for 2, the named title set's title attributes for 3 and 4 (a
    // title-set menu shares its titles' settings); unbound for any other domain and for a title set
    // that does not exist (the empty name included).
    StreamAttributesEditor GetCopyrightAttributes(int32_t domain, const std::string& vtsName);
    // The video block's `isCopyrighted` / `copyrights` of the video manager's menu attributes for
    // domain 2, of the named title set's title attributes for 3 and 4; false / 0 for any other
    // domain and for a title set that does not exist.
    bool GetIsCopyrighted(int32_t domain, const std::string& vtsName);
    uint32_t GetCopyrights(int32_t domain, const std::string& vtsName);
    // A DVD-Video project (`projectType` 0) whose overview's `subProjectType` is 2: the projects
    // whose video may use the higher bit rate.
    bool IsSubProjectType2();
    // Before a build: resets every program chain's parental fields unless the video manager uses
    // parental management (`initialHasPTL`), then brings every title set's titles up to date with
    // the program chains (VTSArray::UpdateTitleTypes). Logged edits.
    void PrepareTitleNavigation();
};
