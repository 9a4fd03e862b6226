// The encode job's save dialog: its filter, the record it shows, and the loop over the path rules.
#include "encoder/sarnel/SaveDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "encoder/sarnel/EncodeJob.h"
#include "encoder/sarnel/SarnelModule.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/win32-ui/FileDialogs.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/files/WinPath.h"

namespace sarnel {

namespace {

// The writer's longest file name.
constexpr uint32_t kCapsFileNameLimit = 0x1000000;
constexpr uint32_t kAnyLimit = 0x40000000;
constexpr size_t kFileBufferCharacters = 290;
constexpr int32_t kStringSaveTitle = 10006;

// Cuts the file name of text to keep L - e characters from the last backslash on (the backslash
// counting as one), at least the backslash and one character; nothing without a backslash.
std::string CutName(const std::string& text, uint32_t limit, size_t e) {
    const size_t slash = text.rfind('\\');
    if (slash == std::string::npos) return text;
    const int64_t keep = std::max<int64_t>(int64_t(limit) - int64_t(e), 2);
    return text.substr(0, std::min(text.size(), slash + size_t(keep)));
}

size_t NameLength(const std::string& path) {
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? 0 : path.size() - slash - 1;
}

} // namespace

PathVerdict CheckChosenPath(const std::string& path, const std::string& jobExtension,
                            std::optional<uint32_t> limit) {
    PathVerdict verdict;
    const size_t e = jobExtension.empty() ? 0 : jobExtension.size() + 1;
    if (path.size() >= kLongestPath) {
        verdict.message = kMessagePathTooLong;
        const size_t slash = path.rfind('\\');
        const size_t dot = path.rfind('.');
        const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        const size_t x = hasExtension ? path.size() - dot - 1 : 0;
        if (hasExtension && x < kLongestPath - 2)
            verdict.suggestion = path.substr(0, kLongestPath - 2 - x) + "." + path.substr(dot + 1);
        else
            verdict.suggestion = path.substr(0, kLongestPath - 1);
        if (limit && verdict.suggestion.find('\\') != std::string::npos &&
            NameLength(verdict.suggestion) >= *limit)
            verdict.suggestion = CutName(verdict.suggestion, *limit, e);
        return verdict;
    }
    if (!limit || path.rfind('\\') == std::string::npos || NameLength(path) < *limit) return verdict;
    verdict.message = kMessageNameTooLong;
    verdict.suggestion = CutName(path, *limit, e);
    return verdict;
}

std::string EncodeJob::BuildFileFilter() const {
    const bool named = !names_.format.empty() && !extension_.empty();
    const std::string name = named ? win32::detail::WideToAnsi(names_.format) : "All Files";
    const std::string extension = named ? win32::detail::WideToAnsi(extension_) : "*";
    char display[128], pattern[128];
    std::snprintf(display, sizeof display, "%s(*.%s)", name.c_str(), extension.c_str());
    std::snprintf(pattern, sizeof pattern, "*.%s", extension.c_str());
    std::string filter = std::string(display) + '\0' + pattern + '\0' + '\0';
    if (filter.size() > 256) filter = filter.substr(0, 253) + std::string(3, '\0');
    return filter;
}

int32_t EncodeJob::ChooseOutputFile() {
    char title[256];
    LoadPlugInString(title, kStringSaveTitle);
    const std::string filter = BuildFileFilter();
    const std::string extension = win32::detail::WideToAnsi(extension_);
    std::optional<uint32_t> limit;
    uint32_t value = 0, size = sizeof value;
    // A limit of 0 would refuse every name the user could give: it counts as none, like "any".
    if (encoder_->GetInputCaps(kCapsFileNameLimit, &value, &size, nullptr, nullptr) == Tondrel::kVOk &&
        value != kAnyLimit && value != 0)
        limit = value;
    char errorTitle[256];
    LoadPlugInString(errorTitle, kStringErrorTitle);
    std::string suggestion;
    for (;;) {
        char file[kFileBufferCharacters] = {};
        std::memcpy(file, suggestion.data(), std::min(suggestion.size(), sizeof file - 1));
        win32::OpenFileName record;
        record.structSize = win32::kOpenFileNameSize;
        record.owner = parentWindow_ != 0 ? win32::Hwnd(parentWindow_) : win32::GetForegroundWindow();
        record.filter = filter.c_str();
        record.file = file;
        record.maxFile = sizeof file;
        record.title = title;
        record.flags = kSaveDialogFlags;
        record.defExt = extension.c_str();
        if (!win32::GetSaveFileNameA(&record)) return 1;
        const std::string path(file, strnlen(file, sizeof file));
        const PathVerdict verdict = CheckChosenPath(path, extension, limit);
        if (verdict.message == 0) {
            chosenPath_ = path;
            return 0;
        }
        char text[512];
        LoadPlugInString(text, verdict.message);
        if (verdict.message == kMessageNameTooLong) {
            char formatted[600];
            std::snprintf(formatted, sizeof formatted, text, int(*limit));
            std::strncpy(text, formatted, sizeof text - 1);
            text[sizeof text - 1] = '\0';
        }
        (void)win32::MessageBoxA(win32::Hwnd(parentWindow_), text, errorTitle, win32::kMbIconStop);
        suggestion = verdict.suggestion;
    }
}

} // namespace sarnel
