// The rich-text edit control: one record per control under one lock, the text itself kept by the
// window (WM_SETTEXT resets every byte to the default format).
#include "outside/win32-ui/RichEdit.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace win32 {
namespace {

struct RichRecord {
    std::vector<bool> bold; // one flag per byte of the window's text
    size_t start = 0, end = 0;
    bool insertBold = false;  // the selection's format: what replaced text takes
    bool defaultBold = false; // the control's default format
    uint32_t background = 0x00FFFFFF;
};

struct RichTable {
    std::mutex lock;
    std::map<Hwnd, RichRecord> records;
};

RichTable& Riches() {
    static RichTable table;
    return table;
}

void Apply(bool& flag, const CharFormatA& format) {
    if (format.mask & kCfmBold) flag = (format.effects & kCfeBold) != 0;
}

} // namespace

LResult RichEditProc(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
    if (message == kWmNcDestroy) {
        std::lock_guard<std::mutex> hold(Riches().lock);
        Riches().records.erase(window);
        return DefWindowProcA(window, message, wParam, lParam);
    }
    const std::string text = WindowText(window); // read before the lock: it is a message
    std::unique_lock<std::mutex> hold(Riches().lock);
    RichRecord& r = Riches().records[window];
    r.bold.resize(text.size(), r.defaultBold);
    const auto format = reinterpret_cast<CharFormatA*>(static_cast<intptr_t>(lParam));
    switch (message) {
    case kWmSetText: {
        const auto* set = reinterpret_cast<const char*>(static_cast<intptr_t>(lParam));
        r.bold.assign(set ? std::string(set).size() : 0, r.defaultBold);
        r.start = r.end = 0;
        r.insertBold = r.defaultBold;
        hold.unlock();
        return DefWindowProcA(window, message, wParam, lParam);
    }
    case kEmSetSel: {
        const auto limit = static_cast<int64_t>(text.size());
        const auto clampTo = [&](int64_t v) { return size_t(v < 0 || v > limit ? limit : v); };
        r.start = clampTo(static_cast<int32_t>(wParam));
        r.end = clampTo(static_cast<int32_t>(lParam));
        if (r.start > r.end) std::swap(r.start, r.end);
        return 0;
    }
    case kEmGetCharFormat:
        if (!format) return 0;
        format->mask = kCfmBold;
        format->effects = (wParam == kScfSelection ? r.insertBold : r.defaultBold) ? kCfeBold : 0;
        return format->mask;
    case kEmSetCharFormat:
        if (!format) return 0;
        if (wParam == kScfSelection) {
            Apply(r.insertBold, *format);
            for (size_t i = std::min(r.start, r.bold.size()); i < std::min(r.end, r.bold.size()); ++i) {
                bool flag = r.bold[i];
                Apply(flag, *format);
                r.bold[i] = flag;
            }
        } else {
            Apply(r.defaultBold, *format);
        }
        return 1;
    case kEmSetBkgndColor: {
        const uint32_t before = r.background;
        r.background = static_cast<uint32_t>(lParam);
        return before;
    }
    case kEmReplaceSel: {
        const char* added = reinterpret_cast<const char*>(static_cast<intptr_t>(lParam));
        const std::string insert = added ? added : "";
        const size_t start = std::min(r.start, text.size());
        const size_t end = std::min(r.end, text.size());
        const std::string next = text.substr(0, start) + insert + text.substr(end);
        std::vector<bool> bold(r.bold.begin(), r.bold.begin() + std::ptrdiff_t(start));
        bold.insert(bold.end(), insert.size(), r.insertBold);
        bold.insert(bold.end(), r.bold.begin() + std::ptrdiff_t(end), r.bold.end());
        r.bold = std::move(bold);
        r.start = r.end = start + insert.size();
        hold.unlock();
        // The window keeps the text; its default processing takes no format.
        DefWindowProcA(window, kWmSetText, 0, static_cast<LParam>(reinterpret_cast<intptr_t>(next.c_str())));
        return 0;
    }
    default:
        hold.unlock();
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

std::vector<std::pair<std::string, bool>> RichEditRuns(Hwnd window) {
    const std::string text = WindowText(window);
    std::lock_guard<std::mutex> hold(Riches().lock);
    std::vector<std::pair<std::string, bool>> runs;
    const auto found = Riches().records.find(window);
    for (size_t i = 0; i < text.size(); ++i) {
        const bool bold =
            found != Riches().records.end() && i < found->second.bold.size() && found->second.bold[i];
        if (runs.empty() || runs.back().second != bold) runs.emplace_back(std::string(), bold);
        runs.back().first += text[i];
    }
    return runs;
}

uint32_t RichEditBackground(Hwnd window) {
    std::lock_guard<std::mutex> hold(Riches().lock);
    const auto found = Riches().records.find(window);
    return found == Riches().records.end() ? 0x00FFFFFF : found->second.background;
}

} // namespace win32
