// New project set-up and the transcoding defaults of each project type.
#include "dvd/operations/engine/NewProject.h"

#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EncodeClipSchemas.h"
#include "dvd/model/FadeEditors.h"
#include "dvd/model/GlobalPaletteArray.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/operations/io/SimpleAlert.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/session/streams/SourceImport.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/AuthoringMessages.h"

namespace {

constexpr int32_t kNewProjectNeedsName = -43025;
constexpr uint32_t kMotionMenuBitrate = 6000000;

struct VideoDefaults {
    uint32_t mpegFormat;
    uint32_t width;
    uint32_t ntscHeight;
    uint32_t palHeight;
    bool progressive;
    uint32_t meanBitrate;
};
// DVD, SVCD, VCD; another type takes the DVD row.
constexpr VideoDefaults kVideoDefaults[] = {
    {1, 720, 480, 576, false, 7000000},
    {1, 480, 480, 576, false, 2300000},
    {0, 352, 240, 288, true, 1100000},
};
constexpr uint32_t kSubType2MeanBitrate = 8000000;

const TesmarMessage& NewProjectMessage(int32_t code) {
    for (const TesmarMessage& record : AuthoringMessages::kAuthoringErrors)
        if (record.GetCode() == code) return record;
    ThrowKVErr(kErrOutOfMemory); // the table always holds the code
}

// The type a support file forces, with its notice; VCD is checked last so that it wins.
uint32_t ForcedProjectType(uint32_t requested) {
    const struct {
        const char* file;
        const char* notice;
        uint32_t type;
    } forced[] = {
        {"force.project.svcd", "Forcing Target to SVCD. To stop delete the file: ", 1},
        {"force.project.vcd", "Forcing Target to VCD. To stop delete the file: ", 2},
    };
    uint32_t type = requested;
    for (const auto& row : forced) {
        if (!SupportFileExists(row.file)) continue;
        TesmarSimpleAlert alert;
        alert.Notify(std::string(row.notice) + "\"" + row.file + "\"", 0);
        type = row.type;
    }
    return type;
}

} // namespace

void SetDefaultVideoParams(TranscodeParamsEditor& params, DREditor& project) {
    const uint32_t type = static_cast<uint32_t>(project.GetProjectType());
    const VideoDefaults& row = kVideoDefaults[type < 3 ? type : 0];
    const bool ntsc = project.GetOverview().GetIsNTSC();
    params.SetMPEGFormat(static_cast<eMPEGType>(row.mpegFormat));
    params.SetAspectRatio(static_cast<eAspectRatioType>(1));
    params.SetVideoFormat(static_cast<eVideoFormatType>(ntsc ? 2 : 1));
    params.SetSrcHDim(row.width);
    params.SetSrcVDim(ntsc ? row.ntscHeight : row.palHeight);
    params.SetProgressiveSeq(row.progressive);
    params.SetMeanBitrate(type == 0 && project.IsSubProjectType2() ? kSubType2MeanBitrate : row.meanBitrate);
}

void SetDefaultAudioParams(TranscodeParamsEditor& params, DREditor& project) {
    const uint32_t type = static_cast<uint32_t>(project.GetProjectType());
    params.SetAudioBitsPerChannel(16);
    params.SetAudioChannels(2);
    if (type == 1 || type == 2) {
        params.SetAudioSamplingRate(44100.0);
        params.SetAudioFormat(static_cast<eAudioSelector>(2));
        params.SetAudioBitRate(224000);
    } else if (type == 0 && project.IsSubProjectType2()) {
        params.SetAudioSamplingRate(48000.0);
        params.SetAudioFormat(static_cast<eAudioSelector>(1));
        params.SetAudioBitRate(384000);
    } else {
        params.SetAudioSamplingRate(48000.0);
        params.SetAudioFormat(static_cast<eAudioSelector>(0));
        // PCM: from the values as stored.
        const double rate =
            params.GetAudioSamplingRate() * params.GetAudioChannels() * params.GetAudioBitsPerChannel();
        params.SetAudioBitRate(static_cast<uint32_t>(rate));
    }
}

void SetDefaultTranscodeParams(DREditor& project) {
    TranscodeParamsEditor params = project.GetTranscodeParams();
    SetDefaultVideoParams(params, project);
    SetDefaultAudioParams(params, project);
}

void SetTVStandard(DREditor& project, bool isNTSC) {
    AVUndo::Action action(project, kUndoSetTVStandard);
    DROverViewEditor overview = project.GetOverview();
    if (overview.GetIsNTSC() != isNTSC) {
        overview.SetIsNTSC(isNTSC);
        TranscodeParamsEditor params = project.GetTranscodeParams();
        SetDefaultVideoParams(params, project);
    }
    action.Commit();
}

void NewProject(AVTreeMultiNode& tree, const std::string& name, const FileSpec& baseFolder,
                uint32_t projectType, const AVUndoAccessor& undo) {
    if (name.empty() || !IsPlainPathComponent(name))
        ThrowTesmarMessage(NewProjectMessage(kNewProjectNeedsName));
    FileSpec folder = EngineTempFolder::Get(baseFolder).GetChild(name);
    if (folder.Exists()) {
        EmptyFolder(folder);
    } else {
        folder.CreateFolderTree();
        folder.CreateFolder();
    }
    const FileSpec projectFile = folder.GetChild(name + ".dr");
    ProjectFile::Create(tree, projectFile, baseFolder, undo);

    DREditor project(&tree, undo);
    project.SetProjectType(static_cast<eProjectType>(ForcedProjectType(projectType)));
    project.GetGlobalPaletteArray().SetNewProjectEntries();
    ToDoEditor(project.GetToDoNode()).SetHasBeenChecked(true);
    SetDefaultTranscodeParams(project);
    project.GetMMenuEncParms().SetBitrate(static_cast<int32_t>(kMotionMenuBitrate));
    ProjectFile::Save(project);
    project.MarkSaved();
}

void OpenProjectIntoTree(AVTreeMultiNode& tree, const FileSpec& projectFile, const FileSpec& baseFolder,
                         const AVUndoAccessor& undo) {
    ProjectFile::Open(tree, projectFile, baseFolder, undo);
    DREditor project(&tree, undo);
    project.MarkSaved();
}

void RefreshPaletteEntryFiles(DREditor& project, bool fullResolution) {
    const int32_t defaults = GetDefaultResolveFlags();
    const int32_t flags = fullResolution ? defaults : (defaults & (defaults - 1)); // lowest set flag off
    PaletteEntryEditor top = project.GetPalette().GetPaletteEntry();
    PaletteEntryArray entries;
    top.GetEntriesArray(entries);
    for (PaletteEntryArray::TreeIterator it = entries.TreeBegin(); !(it == entries.TreeEnd()); ++it) {
        PaletteEntryEditor entry = *it;
        if (!entry.GetIsGroup()) Palette::CheckEntryMedia(entry, FileSpec(), flags);
    }
}
