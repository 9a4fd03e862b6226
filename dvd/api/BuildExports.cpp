// The engine's exported C functions that build a project into a volume folder, record a built
// volume folder to the selected recorder, and record the project's data files as a data disc.
#include <memory>
#include <string>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/ExportSupport.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/image/Imager.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/operations/engine/BuildDriver.h"
#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/session/engine/DRStrings.h"
#include "dvd/session/engine/DRTickler.h"
#include "dvd/session/engine/EngineSession.h"
#include "dvd/session/engine/ExportFrame.h"
#include "dvd/session/engine/ImagerAPI.h"
#include "dvd/session/engine/MenuActions.h"
#include "dvd/session/streams/ProjectPreparation.h"
#include "dvd/session/streams/StatusTickler.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

using DR_UTILITIES::RunStatusFramed;

namespace {

// The root name of the project copy a disc is built from.
constexpr char kDiscCopyName[] = "DrCopy";
// 'DVer' code of a volume folder to record that is not set or does not exist.
constexpr int32_t kVolumeFolderMissing = -19005;
// Project types whose discs carry no UDF part.
constexpr int32_t kSVCDProject = 1;
constexpr int32_t kVCDProject = 2;

std::u16string WideText(const DR_String* record) {
    std::u16string text;
    DRStrings::ToWide(ExportSupport::RequireRecord(record), text);
    return text;
}

// The options' project type, and no UDF part for (S)VCD.
void SetImageProjectType(Image::ImageOptions& options, int32_t type) {
    options.SetProjectType(eProjectType(type));
    if (type == kSVCDProject || type == kVCDProject) options.SetBuildUdf(false);
}

// The application a build records in the project's history.
constexpr char kBuildingApplication[] = "Dravel";
// History kinds of a build: a project made from a style or without a title-set menu that shows
// anything, and every other project.
constexpr uint32_t kPlainBuild = 1;
constexpr uint32_t kMenuBuild = 2;

// Records the build in the project's history, dated now.
void RecordBuild(DR_Project handle, DREditor& root) {
    const bool plain =
        ExportSupport::ProjectOf(handle).madeFromStyle || MenuActions::CountRealMenus(root) == 0;
    ProjectPreparation::AddHistoryEntry(root, plain ? kPlainBuild : kMenuBuild, std::string(),
                                        kBuildingApplication);
}

// A data-file folder that lists entries goes on the disc from its directory entry, which must be a
// folder for the imager's scan to take it (the disc's root receives its entries); `name`, when given,
// names that entry. The folder gets an empty file reference (two empty FileSpecs): the
// imager leaves a folder without any reference off the disc, and the files of the data-file exports
// with it, whose entries name their files by full path. A folder without entries is left alone.
void PrepareDataFolder(Image::FileDescriptor& data, const std::string* name) {
    if (!data.HasEntries()) return;
    data.SetFileRef(FileSpec(), FileSpec());
    Image::DirEntry top;
    data.GetDirEntry(top).SetIsDirectory(true);
    if (name != nullptr) top.SetName(*name);
}

// A new script in a tree of its own (held by `tree`) holding a copy of the recording facade's
// script: the selected recorder and the recording settings. No facade script raises.
Image::ImageScript RecordingScriptCopy(NodePtr& tree) {
    Image::ImageScript* recording = DravelImagerAPI::Instance().GetScript();
    if (recording == nullptr) ThrowKVErr(kErrOutOfMemory);
    return ExportSupport::CopyOfScript(*recording, tree);
}

// The volume and volume-set identifiers; the options keep the first 32 units of the name.
void SetVolumeIds(Image::ImageOptions& options, const std::u16string& name) {
    options.SetVolumeId(name);
    options.SetVolumeSetId(name);
}

// Images the script to its sink, reporting progress through `tickler`; returns when the recording
// has ended. On failure the imager is aborted and the failure passes on; a cancel answered by the
// callback passes on as the user's cancel.
void RecordImage(Image::ImageScript& script, DR_Tickler& tickler) {
    TesmarStatusTickler status{tickler};
    Image::image imager(script, &status);
    try {
        imager.Prepare();
        imager.Build();
        imager.Finish();
    } catch (...) {
        try {
            imager.Abort();
        } catch (...) {
            // the build's own error is the one reported
        }
        // A cancel answered on a target's status thread reaches this thread as the status
        // object's own exception: it is the user's cancel, reported as such (no error).
        if (tickler.IsCancelled()) throw KV_X(kDomainDVD, kErrUserCancel, "Operation cancelled by user");
        throw;
    }
}

// The two exports that record an image without compiling: the frame, the progress adapter and a
// copy of the recording facade's script carrying the label as volume identifiers (32 units kept),
// logical 2048-byte sectors and long file names. `fill` (root, script, options) completes the
// sources and answers the script to record, which is recorded before the export returns.
template <typename Fill>
int32_t RecordWithoutCompiling(DR_Project handle, DR_String* label, DR_ProgressCallback callback,
                               uintptr_t userValue, Fill fill) {
    return RunStatusFramed([&] {
        DREditor& root = ExportSupport::RootOf(handle);
        DR_Tickler tickler(callback, userValue);
        const std::u16string name = WideText(label);
        NodePtr tree;
        Image::ImageScript script = RecordingScriptCopy(tree);
        Image::ImageOptions options;
        script.GetOptions(options);
        SetVolumeIds(options, name);
        Image::ImageSink sink;
        script.GetSink(sink);
        sink.SetIsPhysical(false);
        options.SetUseLongFileNames(true);
        Image::ImageScript recorded = fill(root, script, options);
        RecordImage(recorded, tickler);
    });
}

} // namespace

DR_API_EXPORT int32_t DR_BuildVolume(DR_Project handle, DR_String* folder, DR_ProgressCallback callback,
                                     uintptr_t userValue) {
    (void)DR_SaveDR(handle); // its report is replaced by the build's own
    return RunStatusFramed([&] {
        DREditor& root = ExportSupport::RootOf(handle);
        DR_Tickler tickler(callback, userValue);
        RecordBuild(handle, root);
        const std::string application =
            DravelImagerAPI::HasInstance() ? DravelImagerAPI::Instance().GetApplicationName() : std::string();
        ProjectPreparation::SetApplicationNameAndFolders(root, application);
        Image::ImageScript script = root.GetImageScript();
        Image::ImageSource source;
        script.GetSource(source);
        Image::FileDescriptor data;
        source.GetDataFolder(data);
        PrepareDataFolder(data, nullptr);
        const std::string path = ExportSupport::PathText(folder);
        CreateFolderIfMissing(path);
        const FileSpec volume(path);
        root.SetDirectoryReferenceFile(volume);
        Image::ImageSink sink;
        script.GetSink(sink);
        sink.SetFileSpec(volume);
        sink.SetIsSegmented(false);
        sink.SetIsFolder(true);
        Image::FileDescriptor video;
        source.GetAuthoringScriptFolder(video);
        video.SetIsAuthoringScript(true);
        MenuActions::SettleMotionMenuDurations(root);
        ExportSupport::MarkStyleMainMenu(ExportSupport::ProjectOf(handle), root);
        ProjectPreparation::TrimAudioToVideo(root);
        BuildDriver::Build(root, tickler);
    });
}

DR_API_EXPORT int32_t DR_DirectBuildToDisc(DR_Project handle, DR_String* label, DR_ProgressCallback callback,
                                           uintptr_t userValue) {
    (void)DR_SaveDR(handle); // its report is replaced by the build's own
    return RunStatusFramed([&] {
        DREditor& root = ExportSupport::RootOf(handle);
        DR_Tickler tickler(callback, userValue);
        RecordBuild(handle, root);
        const std::u16string name = WideText(label);
        DravelImagerAPI& facade = DravelImagerAPI::Instance();
        Image::ImageScript* recording = facade.GetScript();
        if (recording == nullptr) ThrowKVErr(kErrOutOfMemory);
        // The disc is built from a copy, which the recorder's script and the label go into; the
        // user's project keeps its own script.
        NodePtr copyTree(new AVTree(InternName(kDiscCopyName)));
        DREditor copy(copyTree->AsMultiNode(), AVUndoAccessor());
        copy.AssignTree(root.GetNode());
        copy.BindSchema(8);
        copy.SetProjectFile(root.GetProjectFile());
        copy.SetProjectFolder(root.GetProjectFolder());
        copy.SetTempFolder(root.GetTempFolder());
        Image::ImageScript projectScript = root.GetImageScript();
        Image::ImageSource projectSource;
        projectScript.GetSource(projectSource);
        Image::FileDescriptor projectData;
        projectSource.GetDataFolder(projectData);
        Image::ImageScript script = copy.GetImageScript();
        script.CopyChildrenFrom(*recording);
        Image::ImageSource source;
        script.GetSource(source);
        Image::FileDescriptor video, data;
        source.GetAuthoringScriptFolder(video);
        video.SetIsAuthoringScript(true);
        source.GetDataFolder(data);
        data.AssignTree(projectData.GetNode());
        const std::string dataFolderName = ExportSupport::NarrowText(label);
        PrepareDataFolder(data, &dataFolderName);
        Image::ImageOptions options;
        script.GetOptions(options);
        SetImageProjectType(options, int32_t(root.GetProjectType()));
        copy.GetVolInfo().SetDisk_name(name);
        ProjectPreparation::SetApplicationNameAndFolders(copy, facade.GetApplicationName());
        MenuActions::SettleMotionMenuDurations(copy);
        ExportSupport::MarkStyleMainMenu(ExportSupport::ProjectOf(handle), copy);
        ProjectPreparation::TrimAudioToVideo(copy);
        BuildDriver::Build(copy, tickler);
    });
}

DR_API_EXPORT int32_t DR_BuildVolumeToDisc(DR_Project handle, DR_String* folder, DR_String* label,
                                           int32_t projectType, DR_ProgressCallback callback,
                                           uintptr_t userValue) {
    return RecordWithoutCompiling(
        handle, label, callback, userValue,
        [&](DREditor& root, Image::ImageScript& script, Image::ImageOptions& options) {
            options.SetProjectType(eProjectType(projectType));
            // A host path fails as every export's path does (-16049); a missing folder -19005.
            const std::string path = folder != nullptr ? ExportSupport::PathText(folder) : std::string();
            const FileSpec volume(path);
            if (path.empty() || !volume.Exists()) ThrowDVDErrMsg(kVolumeFolderMissing, path.c_str());
            Image::ImageSource source;
            script.GetSource(source);
            Image::FileDescriptor video;
            source.GetAuthoringScriptFolder(video);
            video.SetFileRef(volume, FileSpec());
            // The project's own type decides, whatever the caller passed.
            SetImageProjectType(options, int32_t(root.GetProjectType()));
            return script;
        });
}

DR_API_EXPORT int32_t DR_ROMBuildToDisc(DR_Project handle, DR_String* volumeName,
                                        DR_ProgressCallback callback, uintptr_t userValue) {
    return RecordWithoutCompiling(
        handle, volumeName, callback, userValue,
        [&](DREditor& root, Image::ImageScript& script, Image::ImageOptions& options) {
            // The data-disc script takes the project's type and the tree of its data files, whose
            // root carries the whole name (the volume identifiers keep 32 units of it).
            const std::string narrowName = ExportSupport::NarrowText(volumeName);
            Image::ImageScript projectScript = root.GetImageScript();
            Image::ImageSource projectSource;
            projectScript.GetSource(projectSource);
            Image::FileDescriptor projectData;
            projectSource.GetDataFolder(projectData);
            Image::DirEntry dataRoot;
            projectData.GetDirEntry(dataRoot);
            options.SetProjectType(root.GetProjectType());
            Image::ImageSource source;
            script.GetSource(source);
            Image::FileDescriptor data;
            source.GetDataFolder(data);
            data.SetFileRef(FileSpec(), FileSpec());
            data.SetDirEntry(dataRoot);
            Image::DirEntry top;
            data.GetDirEntry(top);
            top.SetIsDirectory(true);
            top.SetName(narrowName);
            // The project keeps the data-disc script, also when the recording fails.
            projectScript.CopyChildrenFrom(script);
            return projectScript;
        });
}
