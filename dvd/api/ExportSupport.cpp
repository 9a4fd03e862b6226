// Checks of handles and records shared by the export sources.
#include "dvd/api/ExportSupport.h"

#include <cctype>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "dvd/api/DravelAPI.h"
#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/session/engine/DRStrings.h"
#include "dvd/session/engine/EngineSession.h"
#include "dvd/session/engine/ExportFrame.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/MenuCommonKeys.h"

namespace ExportSupport {

namespace {

// File-layer codes of the paths the exports refuse before the file layer sees them.
constexpr int32_t kFsNoName = -16034;
constexpr int32_t kFsIllegalArgument = -16022;

// One handle handed out: its cell and the lock its exports run under. `holds` counts the frames
// that hold the lock (on the one thread that has it); `disposed` is set, under the lock, when the
// project is gone.
struct HandedOut {
    std::recursive_mutex lock;
    DR_UTILITIES::DR** cell = nullptr;
    uint32_t holds = 0;
    bool disposed = false;
};

// The handles handed out and not disposed of, by cell; the cells of disposed handles, kept so that
// their addresses are never handed out again.
struct HandleTable {
    std::mutex lock;
    std::map<const void*, std::shared_ptr<HandedOut>> live;
    std::deque<std::unique_ptr<DR_UTILITIES::DR*>> retired;
};

HandleTable& Handles() {
    static HandleTable* table = new HandleTable; // never destroyed: exports may run during exit
    return *table;
}

std::shared_ptr<HandedOut> FindHandedOut(const void* cell) {
    HandleTable& table = Handles();
    const std::lock_guard<std::mutex> hold(table.lock);
    const auto found = table.live.find(cell);
    return found == table.live.end() ? nullptr : found->second;
}

// The project's lock, held by the running frame.
class ProjectHold final : public DR_UTILITIES::FrameHold {
public:
    explicit ProjectHold(std::shared_ptr<HandedOut> project) : project_(std::move(project)) {
        project_->lock.lock();
        ++project_->holds;
    }
    ~ProjectHold() override {
        --project_->holds;
        project_->lock.unlock();
    }
    ProjectHold(const ProjectHold&) = delete;
    ProjectHold& operator=(const ProjectHold&) = delete;

private:
    std::shared_ptr<HandedOut> project_;
};

} // namespace

DR_UTILITIES::DR** NewProjectCell() {
    auto entry = std::make_shared<HandedOut>();
    auto cell = std::make_unique<DR_UTILITIES::DR*>(nullptr);
    entry->cell = cell.get();
    HandleTable& table = Handles();
    const std::lock_guard<std::mutex> hold(table.lock);
    table.live.emplace(entry->cell, entry);
    return cell.release();
}

void DisposeProjectCell(DR_Project handle) noexcept {
    const std::shared_ptr<HandedOut> entry = FindHandedOut(handle);
    if (!entry) return;
    std::unique_ptr<DR_UTILITIES::DR> project;
    {
        const std::lock_guard<std::recursive_mutex> inUse(entry->lock);
        if (entry->disposed || entry->holds != 0) return;
        entry->disposed = true;
        project.reset(*entry->cell);
        *entry->cell = nullptr;
        {
            HandleTable& table = Handles();
            const std::lock_guard<std::mutex> hold(table.lock);
            table.live.erase(entry->cell);
            try {
                table.retired.emplace_back(entry->cell);
            } catch (...) {
                delete entry->cell; // no room to keep it: freed after all
            }
        }
        // The project goes while its lock is held, so that no export starts on it meanwhile.
        project.reset();
    }
}

DR_UTILITIES::DR& ProjectOf(DR_Project handle) {
    if (handle == nullptr) throw std::invalid_argument("no project handle");
    std::shared_ptr<HandedOut> entry = FindHandedOut(handle);
    if (!entry)
        throw std::invalid_argument("not a project handle of this library (disposed of, or never made)");
    auto hold = std::make_unique<ProjectHold>(entry);
    if (entry->disposed)
        throw std::invalid_argument("not a project handle of this library (disposed of, or never made)");
    DR_UTILITIES::KeepUntilFrameEnds(std::move(hold));
    DR_UTILITIES::DR* project = *entry->cell;
    if (project == nullptr) throw std::invalid_argument("no project handle");
    return *project;
}

DREditor& RootOf(DR_Project handle) {
    DR_UTILITIES::DR& project = ProjectOf(handle);
    if (!project.rootEditor) throw std::invalid_argument("the project was never made");
    return *project.rootEditor;
}

const DR_String& RequireRecord(const DR_String* record) {
    if (record == nullptr) throw std::invalid_argument("no text record given");
    return *record;
}

std::string EntryName(const DR_MediaStream& stream) {
    return std::string(stream.name, strnlen(stream.name, sizeof stream.name));
}

void CopyName(const std::string& text, char* buffer, size_t size) {
    if (buffer == nullptr) throw std::invalid_argument("no buffer for the name");
    if (text.size() >= size) throw std::length_error("the name does not fit the buffer");
    std::memcpy(buffer, text.c_str(), text.size() + 1);
}

std::string NarrowText(const DR_String* record) {
    std::string text;
    return DRStrings::ToNarrow(RequireRecord(record), text);
}

void MarkStyleMainMenu(DR_UTILITIES::DR& project, DREditor& root) {
    if (!project.madeFromStyle) return;
    PGCEditor main;
    GetTitleKeyTarget(root, main);
    if (main.IsValid()) main.SetSelected(true);
}

std::string PathText(const DR_String* record) {
    const DR_String& given = RequireRecord(record);
    std::string path;
    DRStrings::ToNarrow(given, path);
    if (given.kind == 2) {
        // A character the code page lacks comes back as another one, or empties the whole text.
        std::u16string wide;
        DRStrings::ToWide(given, wide);
        if (NarrowToWide(path) != wide) {
            std::string shown; // the name as far as it is plain ASCII, '?' for the rest
            for (const char16_t unit : wide) shown += unit < 0x80 ? char(unit) : '?';
            throw FileError(kFsIllegalArgument,
                            "Illegal argument: the name holds characters the ANSI code page lacks", shown, 0,
                            0);
        }
    }
    if (path.empty()) throw FileError(kFsNoName, "No name for file: the path is empty", std::string(), 0, 0);
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    const bool drive =
        path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    const bool network = path.size() >= 2 && separator(path[0]) && separator(path[1]);
    if (!drive && !network)
        throw FileError(kFsVolumeNotFound,
                        "Volume not found: the engine takes Windows paths that begin with a drive letter "
                        "(C:\\folder\\file)",
                        path, 0, 0);
    return path;
}

FileSpec FileOf(const DR_String* record) {
    return FileSpec(PathText(record));
}

double MovieSeconds(PGCEditor& movie) {
    TrackEditor video = movie.GetVideoTrack();
    if (!video.IsValid()) return 0.0;
    double seconds = 0.0;
    const uint32_t count = video.GetSegmentCount();
    for (uint32_t i = 0; i < count; ++i) seconds += video.GetSegmentAt(i).GetPgcRelativePlayTime();
    return seconds;
}

PixelRect ButtonRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const PixelRect frame = GetDefaultFrameRect();
    const int64_t frameRight = int64_t(frame.left) + frame.width;
    const int64_t frameBottom = int64_t(frame.top) + frame.height;
    const auto across = [&](int64_t x) { return x >= frame.left && x <= frameRight; };
    const auto down = [&](int64_t y) { return y >= frame.top && y <= frameBottom; };
    if (!across(left) || !across(right) || !down(top) || !down(bottom))
        throw std::invalid_argument("the button (" + std::to_string(left) + ", " + std::to_string(top) +
                                    ", " + std::to_string(right) + ", " + std::to_string(bottom) +
                                    ") leaves the menu frame (" + std::to_string(frame.left) + ", " +
                                    std::to_string(frame.top) + ", " + std::to_string(frameRight) + ", " +
                                    std::to_string(frameBottom) + ")");
    return PixelRect::FromEdges(left, top, right, bottom);
}

void HoldProject(DR_Project handle) noexcept {
    try {
        (void)ProjectOf(handle);
    } catch (...) {
        // the frames that follow report the handle
    }
}

Image::ImageScript CopyOfScript(Image::ImageScript& from, NodePtr& tree) {
    tree = NodePtr(new AVTree);
    AVTreeMultiNode* node = tree->AsMultiNode();
    Image::ImageScript script(EditorLocator{node, node, AVUndoAccessor(), nullptr});
    script.BindSchema(8);
    script.CopyChildrenFrom(from);
    return script;
}

} // namespace ExportSupport
