// The process-wide debug log file, the debug switches, and one-value registry reads.
#include "dvd/tree/diagnostics/DebugLog.h"

#include <cstring>
#include <mutex>

#include "dvd/files/FileSpec.h"
#include "dvd/platform/base/system/RegistryValue.h"
#include "dvd/platform/io/ParmDB.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "outside/win32/CRuntime.h"
#include "outside/win32/SystemTime.h"
#include "outside/win32/files/Files.h"

namespace {

const char kEndMark[] = "----end of log----";
// Free bytes wanted on the log's volume beyond its size limit.
constexpr int64_t kSpareBytes = 100000;

struct LogState {
    std::FILE* file = nullptr;
    uint32_t startOffset = 0;
    uint32_t sizeLimit = 0;
};

LogState g_log;

void WritePrefix(std::FILE* file) {
    win32::SystemTime now;
    win32::GetSystemTime(&now);
    std::fprintf(file, "%02d/%02d:%02d:%02d.%03d: ", now.day, now.hour, now.minute, now.second,
                 now.milliseconds);
}

// The debug output's lines go into the log while it is open (DebugOutput.h): each line with its
// prefix, the end mark after the newest. The lock keeps the writer and the closing apart.
std::mutex g_outputMutex;
bool g_outputAtLineStart = true;

void WriteDebugOutput(const char* text) {
    std::lock_guard lock(g_outputMutex);
    std::FILE* file = g_log.file;
    if (file == nullptr || text == nullptr) return;
    for (const char* at = text; *at != '\0';) {
        if (g_outputAtLineStart) WritePrefix(file);
        const char* end = std::strchr(at, '\n');
        const std::size_t length = end != nullptr ? std::size_t(end - at) + 1 : std::strlen(at);
        std::fwrite(at, 1, length, file);
        g_outputAtLineStart = end != nullptr;
        at += length;
    }
    LogMarkEnd();
}

void CloseLog() {
    std::lock_guard lock(g_outputMutex);
    // Another sink (a test's) stays where it is.
    const DebugOutputSink previous = SetDebugOutputSink(nullptr);
    if (previous != &WriteDebugOutput) SetDebugOutputSink(previous);
    if (g_log.file != nullptr) std::fclose(g_log.file);
    g_log.file = nullptr;
    g_outputAtLineStart = true;
}

PreferredDecoderSettings g_preferredDecoders;

} // namespace

CDebugLogFile::CDebugLogFile(const char* path, uint32_t startOffset, uint32_t sizeLimit, bool create) {
    g_log.startOffset = startOffset;
    g_log.sizeLimit = sizeLimit;
    CloseLog();
    if (path == nullptr) return;
    if (!create && win32::GetFileAttributesA(path) == win32::kInvalidFileAttributes) return;
    std::FILE* file = win32::OpenFileA(path, "w+b");
    if (file == nullptr) return;
    g_log.file = file;
    if (std::fseek(file, static_cast<long>(startOffset), SEEK_SET) != 0) {
        CloseLog();
        return;
    }
    LogMarkEnd();
    SetDebugOutputSink(&WriteDebugOutput);
    const int64_t needed = int64_t{sizeLimit} + kSpareBytes;
    uint64_t freeBytes = 0;
    try {
        freeBytes = FileSpec(path).GetVolumeFreeSpace();
    } catch (...) {
        CloseLog();
        throw;
    }
    if (freeBytes < static_cast<uint64_t>(needed)) {
        std::fprintf(
            file, "\nNot enough disk space, %lld bytes required for proper tesmar log file, log terminated\n",
            static_cast<long long>(needed));
        LogMarkEnd();
        CloseLog();
    }
}

CDebugLogFile::~CDebugLogFile() {
    CloseLog();
}

std::FILE* GetDebugLogFile() {
    if (g_log.file == nullptr) return nullptr;
    WritePrefix(g_log.file);
    return g_log.file;
}

std::FILE* GetOpenDebugLogFile() {
    return g_log.file;
}

int32_t LogLine(const char* text) {
    std::FILE* file = GetDebugLogFile();
    if (file == nullptr) return 0;
    std::fprintf(file, "%s\n", text != nullptr ? text : "");
    return LogMarkEnd();
}

int32_t LogMarkEnd() {
    std::FILE* file = g_log.file;
    if (file == nullptr) return 0;
    long position = std::ftell(file);
    if (g_log.sizeLimit != 0 && position > static_cast<long>(g_log.sizeLimit)) {
        position = static_cast<long>(g_log.startOffset);
        std::fseek(file, position, SEEK_SET);
    }
    std::fputs(kEndMark, file);
    std::fseek(file, position, SEEK_SET); // the next line overwrites the mark
    std::fflush(file);
    return 1;
}

void LoadDebugSwitches(bool read) {
    if (read) {
        const CParmDB store("Tesmar\\Grenwick\\Debug", false);
        SetStackCrawl(store.GetInt("StackCrawl", 0) == 1);
    }
    if (IsStackCrawlOn()) (void)LoadSymbols();
}

bool ReadRegistryDword(const std::string& keyPath, win32::RegistryKey* root, const std::string& valueName,
                       uint32_t& value) {
    return ReadRegistryValue(root, keyPath.c_str(), valueName.c_str(), value);
}

PreferredDecoderSettings* GetPreferredDecoderSettings() {
    return &g_preferredDecoders;
}
