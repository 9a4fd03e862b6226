// The engine's exported C functions that make, test for, save, empty and dispose of projects.
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/ExportSupport.h"
#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/model/DREditor.h"
#include "dvd/operations/engine/NewProject.h"
#include "dvd/operations/engine/ProjectSave.h"
#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/session/engine/DRMessageFunc.h"
#include "dvd/session/engine/DRStrings.h"
#include "dvd/session/engine/DRTickler.h"
#include "dvd/session/engine/EngineSession.h"
#include "dvd/session/engine/EngineStartup.h"
#include "dvd/session/engine/ExportFrame.h"
#include "dvd/session/engine/ImagerAPI.h"
#include "dvd/session/engine/MediaActions.h"
#include "dvd/session/model/GrenwickPrefs.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/session/streams/ProjectPreparation.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "outside/win32/Process.h"

using DR_UTILITIES::DR;
using DR_UTILITIES::LastError;
using DR_UTILITIES::RunFramed;
using DR_UTILITIES::RunStatusFramed;

namespace {

// History kinds of a project the engine made: from a style, and any other.
constexpr uint32_t kMadeFromStyle = 1;
constexpr uint32_t kMadeByEngine = 2;

// 'DVer' code of a project name that is not one plain path component.
constexpr int32_t kBadProjectName = -43025;
// 'DVer' code of a folder the engine refuses to empty.
constexpr int32_t kFolderNotEmptied = -43028;
// 'DVer' "Not Initialized": a project asked for before the engine's start-up.
constexpr int32_t kNotInitialized = -19001;

// A record's 8-bit text; "project1" when it comes out empty.
std::string ProjectName(const DR_String* record) {
    std::string name;
    if (record != nullptr) DRStrings::ToNarrow(*record, name);
    return name.empty() ? std::string("project1") : name;
}

// A project type the engine builds: 0 DVD, 1 SVCD, 2 VCD.
void RequireProjectType(int32_t type) {
    if (type < 0 || type > 2)
        throw std::invalid_argument("project type " + std::to_string(type) +
                                    " is none of 0 (DVD), 1 (SVCD) and 2 (VCD)");
}

// A name that is one plain path component, so that joining it never leaves the folder.
void RequireSingleComponent(const std::string& name) {
    if (name.find_first_of("\\/:") != std::string::npos || name == "." || name == "..")
        throw KV_X(kDomainDVD, kBadProjectName, "The project name must be a single folder name");
}

bool SamePath(const std::string& a, const std::string& b) {
    std::string left = a, right = b;
    while (left.size() > 3 && (left.back() == '\\' || left.back() == '/')) left.pop_back();
    while (right.size() > 3 && (right.back() == '\\' || right.back() == '/')) right.pop_back();
    return !left.empty() && left == right;
}

// The drive's root, the user's home and the system temporary folder are never emptied whole.
void RequireEmptiableFolder(const FileSpec& folder) {
    const std::string path = folder.GetPath();
    const std::string trimmed = path.substr(0, path.find_last_not_of("\\/") + 1);
    bool refused = trimmed.size() <= 2; // "C:" or less: a drive's root
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        refused = refused || SamePath(path, win32::HostPathToDriveC(home));
    const std::string temp = win32::PrivateTempHostFolder();
    if (!temp.empty()) refused = refused || SamePath(path, win32::HostPathToDriveC(temp));
    refused = refused || SamePath(path, win32::HostPathToDriveC("/tmp"));
    if (refused) throw KV_X(kDomainDVD, kFolderNotEmptied, "This folder is not emptied: " + path);
}

} // namespace

DR_API_EXPORT bool DR_DRExist(void* /*unused*/, DR_String* folder, DR_String* name) {
    try {
        if (folder == nullptr) return false;
        const std::string path = JoinPath(ExportSupport::PathText(folder), ProjectName(name));
        const FileSpec spec(path);
        return spec.IsSet() && spec.PathExists();
    } catch (...) {
        return false; // no frame: a lookup that fails reads as absent
    }
}

namespace {

// The folder a new project goes into, given by the caller: a path the engine takes (a drive letter or a
// network share; a host path fails -16049 as the media exports refuse it) of a folder that exists.
// A folder that is missing, or a file, fails -16019 naming it: the project would otherwise go into the
// system temporary folder, where the next new project of its name empties it.
FileSpec ProjectBaseFolder(DR_String* folder) {
    const FileSpec base = ExportSupport::FileOf(folder);
    if (!base.Exists() || !base.IsFolder())
        throw FileError(kFsFileNotFound, "No such folder: a new project goes into a folder that exists",
                        base.GetPathNoThrow(), 0, 0);
    return base;
}

// The project object of DR_NewDR and DR_StyleNewDR inside the frame, in a new handle cell: a new
// project `name` in `folder` of the type and standard; a style project is marked as one, its palette
// files resolved, and the engine's session-file folder preference emptied. Null, the last error
// stored, only when the cell itself cannot be had.
DR** MakeProjectObject(DR_String* name, DR_String* folder, int32_t videoStandard, int32_t projectType,
                       bool fromStyle) {
    DR** handle = nullptr;
    try {
        handle = ExportSupport::NewProjectCell();
    } catch (...) {
        LastError().Set(std::string(), -1);
        return nullptr;
    }
    RunFramed([&] {
        // Sessions read the preferences through the file systems the start-up installs.
        if (!DREngine::IsInitialized())
            ThrowDVDErrMsg(kNotInitialized,
                           "Not Initialized: DR_Initialize must be called before a project is made");
        *handle = new DR();
        DR& project = **handle;
        project.rootEditor.reset();
        project.projectTree = NodePtr(new AVTree(InternName("DVDTitle")));
        const std::string projectName = ProjectName(name);
        RequireSingleComponent(projectName);
        RequireProjectType(projectType);
        const FileSpec base = folder != nullptr ? ProjectBaseFolder(folder) : FileSpec();
        NewProject(*project.projectTree->AsMultiNode(), projectName, base, uint32_t(projectType),
                   AVUndoAccessor());
        project.rootEditor = std::make_unique<DREditor>(project.projectTree->AsMultiNode(), AVUndoAccessor());
        DREditor& root = *project.rootEditor;
        project.madeFromStyle = fromStyle;
        if (fromStyle) {
            RefreshPaletteEntryFiles(root, false);
            ProjectPreparation::AddHistoryEntry(root, kMadeFromStyle, std::string(), "Dravel");
        }
        root.SetProjectType(eProjectType(projectType));
        SetTVStandard(root, videoStandard == 1);
        if (!fromStyle) ProjectPreparation::AddHistoryEntry(root, kMadeByEngine, std::string(), "Dravel");
        const std::string application =
            DravelImagerAPI::HasInstance() ? DravelImagerAPI::Instance().GetApplicationName() : std::string();
        ProjectPreparation::SetApplicationNameAndFolders(root, application);
        // Written back to the preferences file when the object is destroyed.
        if (fromStyle && project.prefsEditor)
            project.prefsEditor->ClearSessionFileDir(FileSpec(), FileSpec());
    });
    return handle;
}

} // namespace

DR_API_EXPORT DR_Project DR_NewDR(DR_String* name, DR_String* folder, int32_t videoStandard,
                                  int32_t projectType) {
    return MakeProjectObject(name, folder, videoStandard, projectType, false);
}

DR_API_EXPORT DR_Project DR_StyleNewDR(DR_String* name, DR_String* folder, int32_t videoStandard,
                                       int32_t projectType) {
    DR** handle = MakeProjectObject(name, folder, videoStandard, projectType, true);
    if (handle == nullptr || LastError().Code() == 0) return handle;
    // Unlike DR_NewDR, a failed style project is given back: the caller gets no handle.
    ExportSupport::DisposeProjectCell(handle);
    return nullptr;
}

DR_API_EXPORT int32_t DR_SaveDR(DR_Project handle) {
    return RunStatusFramed([&] {
        DREditor& root = ExportSupport::RootOf(handle);
        ExportSupport::MarkStyleMainMenu(ExportSupport::ProjectOf(handle), root);
        ProjectFile::Save(root);
        root.ClearSessionFileCache();
        root.MarkSaved();
    });
}

DR_API_EXPORT int32_t DR_SaveAsDR(DR_Project handle, DR_String* folder, DR_String* name, bool emptyFirst) {
    return RunStatusFramed([&] {
        DREditor& root = ExportSupport::RootOf(handle);
        DR_Tickler tickler(nullptr, 0);
        const std::string projectName = ProjectName(name);
        RequireSingleComponent(projectName);
        FileSpec target(JoinPath(ExportSupport::PathText(folder), projectName));
        if (emptyFirst && target.PathExists()) {
            RequireEmptiableFolder(target);
            EmptyFolder(target);
        }
        // As DR_SaveDR: a style project's main menu is marked selected again.
        ExportSupport::MarkStyleMainMenu(ExportSupport::ProjectOf(handle), root);
        SaveProjectAs(root, target, std::string(), false, tickler);
    });
}

DR_API_EXPORT void DR_DisposeProject(DR_Project handle) {
    ExportSupport::DisposeProjectCell(handle);
}

DR_API_EXPORT int32_t DR_EmptyTemporaryDir(DR_Project handle) {
    return RunStatusFramed([&] {
        DREditor& root = ExportSupport::RootOf(handle);
        RequireEmptiableFolder(ProjectFolders::Temp(root));
        MediaActions::EmptyTemporaryFolder(root);
    });
}
