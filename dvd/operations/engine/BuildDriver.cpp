// The build driver: the steps of one build in their order, on the calling thread.
#include "dvd/operations/engine/BuildDriver.h"

#include <exception>
#include <memory>
#include <string>

#include "dvd/build/BuildLogs.h"
#include "dvd/build/DiscLimits.h"
#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/image/Imager.h"
#include "dvd/image/ddp/DDPPackage.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/operations/compilation/RemoteKeys.h"
#include "dvd/operations/engine/MenuBuildSteps.h"
#include "dvd/operations/engine/ProjectSave.h"
#include "dvd/operations/engine/VMGTextData.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/schemas/image/MasterOptions.h"
#include "dvd/session/engine/TranscodePass.h"
#include "dvd/session/streams/StatusTickler.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vcd/formatter/SVCDSourceCheck.h"

namespace BuildDriver {

namespace {

constexpr int32_t kDefaultContext = 0;
constexpr const char* kBuildCopyName = "BuildDRCopy";
// The user's cancel: no failure.
constexpr int32_t kBuildUserCancel = -19012;
constexpr const char* kDDPReportName = "DDP Report File";

// The calling thread's compositor context for the build, released when the build leaves by any
// path.
class CompositorContextHold {
public:
    CompositorContextHold() {
        if (TesmarCompositor::CompositorMgr* manager = TesmarCompositor::CompositorMgr::Instance())
            held_ = manager->AcquireContext(kDefaultContext) != 0;
    }
    CompositorContextHold(const CompositorContextHold&) = delete;
    CompositorContextHold& operator=(const CompositorContextHold&) = delete;
    ~CompositorContextHold() {
        if (!held_) return;
        try {
            if (TesmarCompositor::CompositorMgr* manager = TesmarCompositor::CompositorMgr::Instance())
                manager->ReleaseContext(kDefaultContext);
        } catch (...) {
            // Nothing left to release.
        }
    }

private:
    bool held_ = false;
};

// The DDP report the mastering options ask for, when the imager made a DDP package.
void WriteDDPReportIfAsked(Image::ImageScript& script, Image::image& imager,
                           const std::string& projectFolder) {
    Image::ImageOptions options;
    script.GetOptions(options);
    Image::MasterOptions master;
    options.GetMaster(master);
    if (!master.GetCreateDdpReport()) return;
    if (const DVD_DDPPackage* package = imager.GetPackage())
        package->WriteMasterReport(FileSpec(DDPReportPath(script, projectFolder)), nullptr);
}

} // namespace

std::string DDPReportPath(Image::ImageScript& script, const std::string& projectFolder) {
    Image::ImageOptions options;
    script.GetOptions(options);
    Image::MasterOptions master;
    options.GetMaster(master);
    std::string folder = master.GetDdpReportTarget();
    if (folder.empty()) {
        Image::ImageSink sink;
        script.GetSink(sink);
        folder = sink.GetPathName();
    }
    // Only device sinks (a tape or a DVD-R master) make DDP packages, and they have no path name:
    // the report then goes into the project's folder, with the other files the engine writes for
    // the project, never into the process's current folder.
    if (folder.empty()) folder = projectFolder;
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder + kDDPReportName;
}

namespace {

// Writes the reason a build failed into the build log while it is open (the formatter opened it), so
// that the log of a failed build says why; a cancel is no failure. Never throws.
void LogBuildFailure(const std::exception_ptr& failure) noexcept {
    try {
        std::string text;
        try {
            std::rethrow_exception(failure);
        } catch (const FileError& error) {
            if (error.GetError() == kBuildUserCancel) return;
            text = CErrorMessageFinder().GetExceptionMessage(error);
            if (!error.GetPath().empty()) text += " File: " + error.GetPath();
        } catch (const KV_X& error) {
            if (error.GetError() == kBuildUserCancel) return;
            text = CErrorMessageFinder().GetExceptionMessage(error);
        } catch (const std::exception& error) {
            text = error.what();
        } catch (...) {
            text = CErrorMessageFinder().GetDefaultMessage();
        }
        DebugLogLevel log(1);
        log.Write(1, true, "BUILD FAILED: " + text + "\n");
    } catch (...) {
        // the log is for diagnosis: a failure to write it does not hide the build's own
    }
}

} // namespace

void Build(DREditor& project, const Tickler& tickler) {
    CompositorContextHold context;
    // What no road can build is refused before anything is written: more MPEG tracks than a CD holds,
    // more titles or title sets than a DVD holds, sound the disc cannot carry that no decoder can
    // re-encode.
    CheckSVCDTrackCount(project);
    CheckDVDTitleLimits(project);
    TranscodePass::RefuseSoundNoDecoderOpens(project);
    RenderMotionMenus(project, tickler);
    if (!project.IsTemporaryCopy()) RunSaveSequence(project);
    project.GetSessionFilesSet().SetSessionFileMgrCache(nullptr);

    NodePtr copyTree(new AVTree(InternName(kBuildCopyName)));
    DREditor copy(copyTree->AsMultiNode(), AVUndoAccessor());
    copy.CopyChildrenFrom(project);
    copy.BindSchema(8);
    copy.SetProjectFile(project.GetProjectFile());
    copy.SetProjectFolder(project.GetProjectFolder());
    copy.SetTempFolder(project.GetTempFolder());

    ResolveRemoteKeys(copy);
    VMGEditor vmg = copy.GetVMG();
    if (vmg.GetHasTextDataManager() && vmg.GetTextDataLUCount() > 0) BuildVMGTextData(copy);
    Image::ImageScript script = copy.GetImageScript();
    CompileProjectMenus(copy, tickler);

    TesmarStatusTickler status{tickler};
    auto imager = std::make_unique<Image::image>(script, &status);
    try {
        TranscodePass::Run(copy, tickler);
        imager->Prepare();
        imager->Build();
        WriteDDPReportIfAsked(script, *imager, copy.GetProjectFolder().GetPath());
        imager->Finish();
        tickler.Tickle(1.0);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        LogBuildFailure(failure);
        try {
            imager->Abort();
        } catch (...) {
        }
        try {
            (void)imager->Close(0);
        } catch (...) {
        }
        copy.GetSessionFilesSet().SetSessionFileMgrCache(nullptr);
        if (tickler.IsCancelled()) return;
        std::rethrow_exception(failure);
    }
    (void)imager->Close(0);
    copy.GetSessionFilesSet().SetSessionFileMgrCache(nullptr);
}

} // namespace BuildDriver
