// The export worker's phases in order, and its file clean-up over the Windows file calls.
#include "encoder/korvel/ExportWorker.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "encoder/korvel/ExportSession.h"
#include "encoder/korvel/TimelineEncoder.h"
#include "outside/com/Com.h"
#include "outside/host/HostRecords.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/LastError.h"
#include "outside/win32/files/Files.h"

namespace korvel {

namespace {

EncodeStep g_encodeStep = nullptr;

// Up to the first failure or cancel; the phases' texts are the string table's.
void RunPhases(ExportSession& session, std::string& title) {
    ProgressController& progress = session.progress;
    DiscBuilder& builder = session.discBuilder;
    const ExportSettings& settings = session.settings;
    const int32_t frames = ExportFrames(session);
    const int32_t copies = std::max(settings.copies, 1); // 0 copies are one copy, as the project takes them
    progress.AddTask(KorvelText(kTextEncoding), 1, frames, copies <= 1 ? 45 : 25);
    progress.AddTask(KorvelText(kTextAuthoring), 1, 100, 5);
    progress.AddTask(KorvelText(kTextBurning), 1, 100, copies <= 1 ? 50 : 70 / copies);

    std::string videoFolder, audioFolder;
    const auto cleanUp = [&] {
        (void)win32::DeleteFileA(session.videoFile);
        (void)win32::DeleteFileA(session.audioFile);
        (void)DeleteTree(videoFolder);
        (void)DeleteTree(audioFolder);
    };
    const auto closeAndCleanUp = [&] {
        progress.CloseWindow();
        cleanUp();
    };
    const auto errorEnd = [&] {
        progress.ShowError(title, builder.LastErrorText());
        cleanUp();
    };

    title = KorvelText(kTextEncodeErrorTitle);
    const int32_t encoded = g_encodeStep != nullptr ? g_encodeStep(session) : EncodeTimeline(session);
    if (encoded != kEncodeDone) {
        // A failed encoding keeps its files for a look.
        if (progress.IsCancelled(false))
            closeAndCleanUp();
        else
            progress.ShowError(title, KorvelText(kTextEncodeError));
        return;
    }
    if (session.videoEncoded == 0) return closeAndCleanUp();
    progress.SetStage(1);
    const std::string video = session.videoFile;
    if (progress.IsCancelled(false)) return closeAndCleanUp();
    (void)builder.PrepareProject(settings);
    title = KorvelText(kTextAuthorErrorTitle);
    int32_t e = builder.AddVideoAndMovie(video, settings.chapterTimes);
    videoFolder = SessionFolder(video);
    if (progress.IsCancelled(false)) return closeAndCleanUp();
    if (e != 0) return errorEnd();
    if (session.audioEncoded != 0) {
        e = builder.AddAudioTrack(session.audioFile);
        audioFolder = SessionFolder(session.audioFile);
        if (progress.IsCancelled(false)) return closeAndCleanUp();
        if (e != 0) return errorEnd();
    }
    if (settings.loopPlayback != 0 && builder.SetLoopPlayback() != 0) return errorEnd();
    progress.SetStage(2);
    title = KorvelText(kTextBurnErrorTitle);
    const bool test = settings.burnMode == 1 || settings.burnMode == 2;
    const bool burn = settings.burnMode == 0 || settings.burnMode == 2;
    if (test) {
        if (builder.TestWrite() != 0) return errorEnd();
        if (progress.IsCancelled(false)) return closeAndCleanUp();
    }
    for (int32_t i = 0; burn && i < copies; ++i) {
        if (i > 0) {
            // The blank-disc prompt, asked again until the recorder reads "就绪"; Cancel ends the
            // copies without an error.
            const std::string text = KorvelText(kTextInsertBlank);
            const std::string caption = KorvelText(kTextInsertBlankCaption);
            const std::string ready = KorvelText(kTextReady);
            bool go = false;
            while (win32::MessageBoxA(progress.Window().Window(), text.c_str(), caption.c_str(),
                                      win32::kMbOkCancel | win32::kMbIconExclamation) == win32::kIdOk) {
                builder.RefreshRecorderState(builder.ChosenRecorder());
                if (builder.RecorderStateText() == ready) {
                    go = true;
                    break;
                }
            }
            if (!go) break;
            progress.SetStage(2);
        }
        if (builder.BurnCopy(i + 1) != 0) return errorEnd();
        if (progress.IsCancelled(false)) return closeAndCleanUp();
    }
    closeAndCleanUp();
}

} // namespace

void SetEncodeStep(EncodeStep step) {
    g_encodeStep = step;
}

int32_t ExportFrames(const ExportSession& session) {
    if (session.compile == nullptr || session.parms == nullptr) return 0;
    const float value = float(host::OutputU32(session.compile->output, 573));
    const float scale = float(host::OutputU32(session.compile->output, 577));
    // x = the record's frames per second over the host's (its time base over one frame's duration).
    intptr_t timeBase = 0, frameDuration = 0;
    session.parms->suites->utilities->settingsQuery(host::kSettingTimeBase, &timeBase);
    session.parms->suites->utilities->settingsQuery(host::kSettingFrameDuration, &frameDuration);
    if (scale == 0 || timeBase == 0 || frameDuration == 0) return 0;
    const double x = double(value / scale) / (double(timeBase) / double(frameDuration));
    const double frames =
        std::trunc(x * session.compile->wholeEnd) - std::trunc(x * session.compile->wholeStart);
    return std::isfinite(frames) ? int32_t(std::clamp(frames, 0.0, 2147483647.0)) : 0;
}

std::string SessionFolder(const std::string& file) {
    const size_t dot = file.rfind('.');
    return (dot != std::string::npos ? file.substr(0, dot) : file) + "_ses";
}

void RunExportWorker(ExportSession& session) noexcept {
    std::string title;
    try {
        RunPhases(session, title);
    } catch (const std::exception& failure) {
        try {
            session.progress.ShowError(title, failure.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            session.progress.ShowError(title, "");
        } catch (...) {
        }
    }
}

void StartExportWorker(ExportSession& session) {
    session.worker = std::thread([&session] {
        const bool com = com::CoInitialize(nullptr) >= 0;
        RunExportWorker(session);
        if (com) com::CoUninitialize();
    });
}

uint32_t DeleteTree(const std::string& path) {
    if (path.empty()) return 0;
    const uint32_t attributes = win32::GetFileAttributesA(path.c_str());
    const bool folder =
        attributes != win32::kInvalidFileAttributes && (attributes & win32::kFileAttributeDirectory) != 0;
    // A link to a folder is removed as the link: what it points at belongs to someone else.
    if (folder && (attributes & win32::kFileAttributeReparsePoint) != 0) {
        win32::SetLastError(0);
        (void)win32::RemoveDirectoryA(path.c_str());
        return win32::GetLastError();
    }
    if (!folder) return win32::DeleteFileA(path.c_str()) ? 1 : 0;
    win32::FindDataA found;
    const win32::Handle search = win32::FindFirstFileA((path + "\\*.*").c_str(), &found);
    if (search != win32::kInvalidHandleValue) {
        do {
            // Only the folder's own "." and ".." are passed over: a name that merely starts with a
            // dot is an entry like any other, and left behind it would keep the folder.
            const std::string name = found.fileName;
            if (name != "." && name != "..") (void)DeleteTree(path + "\\" + name);
        } while (win32::FindNextFileA(search, &found));
        win32::FindClose(search);
    }
    win32::SetLastError(0);
    (void)win32::RemoveDirectoryA(path.c_str());
    return win32::GetLastError();
}

} // namespace korvel
