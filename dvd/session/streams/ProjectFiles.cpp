// The project file, the project's folders and frame cache, the engine temporary folder and the
// engine-wide release.
#include "dvd/session/streams/ProjectFiles.h"

#include <exception>
#include <sstream>
#include <string>

#include "dvd/files/FileError.h"
#include "dvd/files/FrameCache.h"
#include "dvd/files/PathText.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/model/DREditor.h"
#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/session/streams/SessionHooks.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/EngineMessages.h"

namespace {

const TesmarMessage& kUnknownVersion = EngineMessages::kProjectErrors[0];  // -45000
const TesmarMessage& kFileExists = EngineMessages::kProjectErrors[7];      // -45007
const TesmarMessage& kInvalidProject = EngineMessages::kProjectErrors[13]; // -45013

// Frame cache settings of a project.
constexpr uint32_t kCacheCreator = 0x31323334; // '1234'
constexpr uint32_t kCacheType = 0x476E776B;    // 'Gnwk'
constexpr uint32_t kCacheMinDisk = 80000000;
constexpr uint32_t kCacheMaxDisk = 100000000;
constexpr uint32_t kCacheMinRam = 8000000;
constexpr uint32_t kCacheMaxRam = 10000000;

// Folders of a temporary copy whose own folder name cannot name a folder: "Project", "Project_1", ...
constexpr int kFreshFolderAttempts = 10000;

// A stream error code as the engine exception.
void CheckStream(int32_t code) {
    if (code != 0) throw KV_X(kDomainTesmar, code);
}

// Writes the whole tree into the file, replacing what it held.
void WriteProjectTree(const FileSpec& file, const AVTreeBase& root) {
    FileSpec target = file;
    universal_file_rt_stream stream(&target, kFileStreamWrite | kFileStreamTruncate);
    CheckStream(stream.GetError());
    buffered_rt_stream buffered(&stream, 0, kProjectFileBuffer);
    WriteAVTreeBinary(buffered, root);
    // The destructor's flush would keep its failure to itself.
    CheckStream(buffered.Flush());
    CheckStream(stream.GetError());
}

// The tree of a project file: the binary form, else the tree text. Null when neither gives one.
NodePtr ReadProjectTree(const FileSpec& file) {
    FileSpec source = file;
    NodePtr root;
    {
        universal_file_rt_stream stream(&source, kFileStreamRead);
        CheckStream(stream.GetError());
        buffered_rt_stream buffered(&stream, kProjectFileBuffer, 0);
        root = ReadAVTreeBinary(buffered);
    }
    if (root) return root;
    universal_file_rt_stream stream(&source, kFileStreamRead);
    CheckStream(stream.GetError());
    std::string bytes;
    char buffer[65536];
    uint32_t got = 0;
    int32_t code = 0;
    while ((code = stream.Read(buffer, sizeof buffer, &got)) == 0 && got > 0) bytes.append(buffer, got);
    std::istringstream text(bytes);
    return NodePtr(ParseAVTreeText(text));
}

// "VersionNumber" of a tree read from a file, before it is bound.
uint32_t VersionOf(AVTreeMultiNode& root) {
    return DREditor(&root, AVUndoAccessor()).GetVersionNumber();
}

// The folder, created with its missing parents when it does not exist, as a FileSpec of the folder
// made. An unset folder throws KV_X ('DVer', -16019).
FileSpec EnsureFolderTree(const FileSpec& folder) {
    if (!folder.IsSet()) ThrowDVDErr(kFsFileNotFound);
    if (folder.Exists()) return folder;
    const std::string path = folder.GetPath();
    CreateFolderTree(path);
    return FileSpec(path);
}

// The child folder `name` of `parent`, created when it does not exist.
FileSpec EnsureChildFolder(const FileSpec& parent, const char* name) {
    const FileSpec child = parent.GetChild(name);
    if (child.Exists()) return child;
    CreateFolderIfMissing(child.GetPath()); // the engine's folders are shared by its processes
    return FileSpec(child.GetPath());
}

// A folder name of a project file's folder that may be made into a folder of the engine temporary
// folder: not empty, not a step to the same or the parent folder, no separator or drive.
bool IsPlainFolderName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

// The project folder of a temporary copy: the folder of that name in the engine temporary folder,
// emptied when it exists. A name that cannot name such a folder (a project file in a volume root
// has none) gets a folder of a new name instead, so that nothing but a folder of the project's
// own name is ever emptied.
FileSpec TemporaryCopyFolder(const FileSpec& engineTemp, const std::string& name) {
    if (IsPlainFolderName(name)) {
        FileSpec folder = engineTemp.GetChild(name);
        if (folder.Exists()) (void)folder.RemoveTree();
        folder.CreateFolder();
        return FileSpec(folder.GetPath());
    }
    std::string fresh = "Project";
    for (int attempt = 0; attempt < kFreshFolderAttempts; ++attempt) {
        FileSpec folder = engineTemp.GetChild(fresh);
        if (!folder.Exists()) {
            folder.CreateFolder();
            return FileSpec(folder.GetPath());
        }
        NextNumberedName(fresh);
    }
    ThrowFileErrorMessage(kFileExists, engineTemp.GetChild(fresh));
}

} // namespace

// ---- Project file --------------------------------------------------------------------------------

void ProjectFile::Create(AVTreeMultiNode& tree, const FileSpec& file, const FileSpec& tempFolder,
                         const AVUndoAccessor& undo) {
    FileSpec target = file;
    if (target.Exists()) ThrowFileErrorMessage(kFileExists, target);
    try {
        target.CreateFile();
        DREditor root(&tree, undo);
        root.BindSchema(8);
        root.SetProjectFile(target);
        root.SetVersionNumber(kProjectFileVersion);
        SetUpCache(root, true);
        WriteProjectTree(target, tree);
        root.SetTempFolder(tempFolder);
    } catch (...) {
        DREditor root(&tree, undo);
        root.SetProjectFile(target);
        RemoveCache(root);
        if (target.Exists()) (void)target.Remove();
        throw;
    }
}

void ProjectFile::Open(AVTreeMultiNode& tree, const FileSpec& file, const FileSpec& tempFolder,
                       const AVUndoAccessor& undo) {
    NodePtr read;
    try {
        read = ReadProjectTree(file);
    } catch (...) {
        ThrowTesmarMessage(kInvalidProject);
    }
    if (!read) ThrowKVErr(kErrOutOfMemory);
    AVTreeMultiNode* readRoot = read->AsMultiNode();
    if (readRoot == nullptr) ThrowTesmarMessage(kInvalidProject);
    // The gate looks at the tree as read, so that a refused file leaves the caller's tree as it was.
    uint32_t version = 0;
    try {
        version = VersionOf(*readRoot);
    } catch (...) {
        ThrowTesmarMessage(kInvalidProject); // a "VersionNumber" of another kind
    }
    if (version == 0 || version > kProjectFileVersion)
        ThrowTesmarMessageWithContext(kUnknownVersion, "Unrecognized Dravel version");
    if (version < kProjectFileVersion && !GetSessionHooks().upgradeProject) ThrowKVErr(kErrOutOfMemory);

    // A conversion that fails gives the caller back the tree it had.
    const NodePtr before(version < kProjectFileVersion ? tree.Clone() : nullptr);
    tree.Assign(*readRoot);
    read = NodePtr();
    DREditor root(&tree, undo);
    root.SetProjectFile(file);
    root.SetTempFolder(tempFolder);
    root.SetTemporaryCopy(false);
    if (file.IsReadOnly()) {
        const FileSpec engineTemp = EngineTempFolder::Get(tempFolder);
        root.SetProjectFolder(TemporaryCopyFolder(engineTemp, file.GetParent().GetName()));
        root.SetTemporaryCopy(true);
    }
    if (version < kProjectFileVersion) {
        try {
            GetSessionHooks().upgradeProject(root);
        } catch (const KV_X&) {
            tree.Assign(*before);
            throw;
        } catch (const std::exception& error) {
            // A field of the wrong kind in an old project (the tree's bad cast) or a missing node is no
            // engine error of its own: the project is refused with the engine's text, its file and
            // the cause.
            tree.Assign(*before);
            ThrowTesmarMessageAbout(kInvalidProject, file.GetPathNoThrow() + " (" + error.what() + ")");
        } catch (...) {
            tree.Assign(*before);
            throw;
        }
    }
    root.BindSchema(10);
    SetUpCache(root, false);
}

void ProjectFile::Save(DREditor& root) {
    if (!root.IsValid()) return;
    TesmarCacheEditor cache = root.GetCache();
    if (cache.IsInitialized()) cache.Flush();
    WriteProjectTree(root.GetProjectFile(), *root.GetNode());
}

void ProjectFile::WriteTree(const FileSpec& file, const AVTreeBase& root) {
    WriteProjectTree(file, root);
}

void ProjectFile::SetUpCache(DREditor& root, bool force) {
    TesmarCacheEditor cache = root.GetCache();
    const FileSpec projectFile = root.GetProjectFile();
    const FileSpec folder = ProjectFolders::Cache(root);
    if (force || !cache.IsInitialized()) {
        TesmarCacheSettings settings;
        settings.baseFolder = folder;
        settings.referenceFolder = projectFile;
        settings.fileExtension = ".bmp";
        settings.creator = kCacheCreator;
        settings.type = kCacheType;
        settings.minDisk = kCacheMinDisk;
        settings.maxDisk = kCacheMaxDisk;
        settings.minRam = kCacheMinRam;
        settings.maxRam = kCacheMaxRam;
        cache.Initialize(settings);
    } else {
        cache.SetDirectories(folder, projectFile);
    }
}

void ProjectFile::RemoveCache(DREditor& root) {
    const FileSpec project = root.GetProjectFolder();
    if (!project.IsSet() || !project.Exists()) return;
    FileSpec cache = project.GetChild("Cache");
    if (cache.Exists()) (void)cache.RemoveTree();
}

// ---- Folders -------------------------------------------------------------------------------------

FileSpec ProjectFolders::Project(DREditor& root) {
    return EnsureFolderTree(root.GetProjectFolder());
}

FileSpec ProjectFolders::Cache(DREditor& root) {
    return EnsureChildFolder(Project(root), "Cache");
}

FileSpec ProjectFolders::Sources(DREditor& root) {
    return EnsureChildFolder(Project(root), "Sources");
}

FileSpec ProjectFolders::Menus(DREditor& root) {
    return EnsureChildFolder(Sources(root), "Menus");
}

FileSpec ProjectFolders::Video(DREditor& root) {
    return EnsureChildFolder(Sources(root), "Video");
}

FileSpec ProjectFolders::Jacket(DREditor& root) {
    return EnsureChildFolder(Project(root), "JACKET_P");
}

FileSpec ProjectFolders::Temp(DREditor& root) {
    return EnsureFolderTree(root.GetTempFolder());
}

FileSpec ProjectFolders::Transcodes(DREditor& root) {
    return EnsureChildFolder(Temp(root), "Transcodes");
}

FileSpec ProjectFolders::TempBuilds(DREditor& root) {
    return EnsureChildFolder(Temp(root), "TempBuilds");
}

FileSpec EngineTempFolder::Get(const FileSpec& base) {
    FileSpec folder = base;
    if (!folder.IsSet() || !folder.Exists()) folder = GetTempFolderSpec();
    folder = EnsureFolderTree(folder);
    return EnsureChildFolder(EnsureChildFolder(folder, "SS0"), "0000Tesmar");
}

void ReleaseEngineServices() {
    const SessionHooks& hooks = GetSessionHooks();
    if (hooks.releaseDecoderFactories) hooks.releaseDecoderFactories();
    if (hooks.releaseTranscoders) (void)hooks.releaseTranscoders();
}
