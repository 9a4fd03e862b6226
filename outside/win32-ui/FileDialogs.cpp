// Common open and save dialogs of the user-interface stand-in.
#include "outside/win32-ui/FileDialogs.h"

#include <cstring>
#include <deque>
#include <mutex>

namespace win32 {
namespace {

// Longest filter text read from a record; a list without its closing empty text stops here.
constexpr size_t kMaxFilterBytes = 65536;

struct FileDialogState {
    std::mutex lock;
    std::deque<FileDialogAnswer> answers;
    std::vector<FileDialogCall> calls;
    uint32_t lastError = 0;
};

FileDialogState& SharedDialogState() {
    static FileDialogState state;
    return state;
}

// Pairs up to the empty display text that closes the list (its zero byte included).
std::string ReadFilter(const char* filter) {
    std::string bytes;
    size_t at = 0;
    while (at < kMaxFilterBytes) {
        const size_t display = strnlen(filter + at, kMaxFilterBytes - at);
        bytes.append(filter + at, display).push_back('\0');
        at += display + 1;
        if (display == 0 || at >= kMaxFilterBytes) break;
        const size_t pattern = strnlen(filter + at, kMaxFilterBytes - at);
        bytes.append(filter + at, pattern).push_back('\0');
        at += pattern + 1;
    }
    return bytes;
}

bool RunDialog(OpenFileName* record, bool save) {
    FileDialogState& state = SharedDialogState();
    std::lock_guard<std::mutex> hold(state.lock);
    if (record == nullptr) {
        state.lastError = kCdErrInitialization;
        return false;
    }
    FileDialogCall call;
    call.save = save;
    call.structSize = record->structSize;
    call.owner = record->owner;
    call.hasFilter = record->filter != nullptr;
    if (call.hasFilter) call.filterBytes = ReadFilter(record->filter);
    call.filterIndex = record->filterIndex;
    call.maxFile = record->maxFile;
    if (record->file != nullptr)
        call.initialFile.assign(record->file, strnlen(record->file, record->maxFile));
    call.hasInitialDir = record->initialDir != nullptr;
    if (call.hasInitialDir) call.initialDir = record->initialDir;
    if (record->title != nullptr) call.title = record->title;
    call.flags = record->flags;
    call.hasDefExt = record->defExt != nullptr;
    if (call.hasDefExt) call.defExt = record->defExt;
    call.hook = record->hook;
    state.calls.push_back(call);

    if (record->structSize != kOpenFileNameSize && record->structSize != kOpenFileNameSizeVer400) {
        state.lastError = kCdErrStructSize;
        return false;
    }
    if (record->file == nullptr || record->maxFile == 0) {
        state.lastError = kCdErrInitialization;
        return false;
    }
    FileDialogAnswer answer;
    if (!state.answers.empty()) {
        answer = state.answers.front();
        state.answers.pop_front();
    }
    switch (answer.kind) {
    case FileDialogAnswer::Kind::Cancel:
        state.lastError = 0;
        return false;
    case FileDialogAnswer::Kind::Fail:
        state.lastError = answer.error;
        return false;
    case FileDialogAnswer::Kind::Choose:
        break;
    }
    if (answer.bytes.size() > record->maxFile) {
        state.lastError = kFnErrBufferTooSmall;
        return false;
    }
    std::memcpy(record->file, answer.bytes.data(), answer.bytes.size());
    record->fileOffset = answer.fileOffset;
    state.lastError = 0;
    return true;
}

} // namespace

bool GetOpenFileNameA(OpenFileName* record) {
    return RunDialog(record, false);
}

bool GetSaveFileNameA(OpenFileName* record) {
    return RunDialog(record, true);
}

uint32_t CommDlgExtendedError() {
    FileDialogState& state = SharedDialogState();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.lastError;
}

FileDialogAnswer FileDialogAnswer::ChooseFile(const std::string& path) {
    FileDialogAnswer answer;
    answer.kind = Kind::Choose;
    answer.bytes = path;
    answer.bytes.push_back('\0');
    const size_t slash = path.rfind('\\');
    answer.fileOffset = static_cast<uint16_t>(slash == std::string::npos ? 0 : slash + 1);
    return answer;
}

FileDialogAnswer FileDialogAnswer::ChooseFiles(const std::string& folder,
                                               const std::vector<std::string>& names) {
    FileDialogAnswer answer;
    answer.kind = Kind::Choose;
    answer.bytes = folder;
    answer.bytes.push_back('\0');
    for (const std::string& name : names) {
        answer.bytes += name;
        answer.bytes.push_back('\0');
    }
    answer.bytes.push_back('\0');
    answer.fileOffset = static_cast<uint16_t>(folder.size() + 1);
    return answer;
}

FileDialogAnswer FileDialogAnswer::Cancel() {
    return FileDialogAnswer();
}

FileDialogAnswer FileDialogAnswer::Fail(uint32_t error) {
    FileDialogAnswer answer;
    answer.kind = Kind::Fail;
    answer.error = error;
    return answer;
}

void QueueFileDialogAnswer(const FileDialogAnswer& answer) {
    FileDialogState& state = SharedDialogState();
    std::lock_guard<std::mutex> hold(state.lock);
    state.answers.push_back(answer);
}

std::vector<FileDialogCall> FileDialogCalls() {
    FileDialogState& state = SharedDialogState();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.calls;
}

void ResetFileDialogs() {
    FileDialogState& state = SharedDialogState();
    std::lock_guard<std::mutex> hold(state.lock);
    state.answers.clear();
    state.calls.clear();
    state.lastError = 0;
}

} // namespace win32
