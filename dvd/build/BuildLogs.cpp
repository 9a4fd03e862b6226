// The debug log of a DVD build: the process-wide channel state, the "debug.log" file and the channel scopes.
#include "dvd/build/BuildLogs.h"

#include <iostream>
#include <memory>
#include <streambuf>

#include "dvd/files/PathText.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"

namespace {

// An output buffer over a file of the file layer, so that the log takes the engine's Windows paths.
// A file that could not be opened drops what is written to it.
class DebugLogFileBuf : public std::streambuf {
public:
    explicit DebugLogFileBuf(const std::string& path)
        : file_(win32::CreateFileA(path.c_str(), win32::kGenericWrite, win32::kFileShareRead, nullptr,
                                   win32::kCreateAlways, win32::kFileAttributeNormal,
                                   win32::kInvalidHandleValue)) {
        setp(buffer_, buffer_ + sizeof(buffer_));
    }
    ~DebugLogFileBuf() override {
        sync();
        if (IsOpen()) win32::CloseHandle(file_);
    }
    DebugLogFileBuf(const DebugLogFileBuf&) = delete;
    DebugLogFileBuf& operator=(const DebugLogFileBuf&) = delete;

    bool IsOpen() const { return file_ != win32::kInvalidHandleValue; }

protected:
    int_type overflow(int_type ch) override {
        if (Drain() != 0) return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    int sync() override { return Drain(); }

private:
    int Drain() {
        const auto length = static_cast<uint32_t>(pptr() - pbase());
        setp(buffer_, buffer_ + sizeof(buffer_));
        if (length == 0 || !IsOpen()) return 0;
        uint32_t written = 0;
        return win32::WriteFile(file_, buffer_, length, &written, nullptr) && written == length ? 0 : -1;
    }

    win32::Handle file_;
    char buffer_[4096];
};

// Process-wide state of the debug log (one build at a time, unguarded).
struct DebugLogState {
    std::unique_ptr<DebugLogFileBuf> buffer;
    std::unique_ptr<std::ostream> stream; // none until OpenDebugLog
    std::bitset<kDebugChannelCount> channels;
    int current = kSilentChannel;
};

DebugLogState& TheDebugLog() {
    static DebugLogState state;
    return state;
}

// Enables or silences the debug stream by the rule of the given channel.
void ApplyChannel(int channel) {
    DebugLogState& log = TheDebugLog();
    if (!log.stream) return;
    if (IsChannelEnabled(channel) && log.buffer->IsOpen())
        log.stream->clear();
    else
        log.stream->setstate(std::ios::failbit);
}

} // namespace

void OpenDebugLog(const std::string& folder) {
    CloseDebugLog();
    DebugLogState& log = TheDebugLog();
    log.buffer = std::make_unique<DebugLogFileBuf>(JoinPath(folder, "debug.log"));
    log.stream = std::make_unique<std::ostream>(log.buffer.get());
    if (log.buffer->IsOpen()) *log.stream << "Debug Log opened..." << std::endl;
    ApplyChannel(log.current);
}

void CloseDebugLog() {
    DebugLogState& log = TheDebugLog();
    if (!log.stream) return;
    log.stream->clear();
    log.stream->flush();
    log.stream.reset();
    log.buffer.reset();
}

void SetDebugChannels(const std::bitset<kDebugChannelCount>& choices) {
    TheDebugLog().channels = choices;
    ApplyChannel(TheDebugLog().current);
}

bool IsChannelEnabled(int channel) {
    const DebugLogState& log = TheDebugLog();
    if (channel == kAnyChannel) return log.channels.any();
    if (channel < 0 || channel >= kDebugChannelCount) return false;
    return log.channels.test(static_cast<std::size_t>(channel));
}

LogChannelScope::LogChannelScope(int channel) : channel_(channel), previous_(TheDebugLog().current) {
    TheDebugLog().current = channel;
    ApplyChannel(channel);
}

LogChannelScope::LogChannelScope(int channel, const std::string& message) : LogChannelScope(channel) {
    if (IsEnabled()) Stream() << message;
}

LogChannelScope::~LogChannelScope() {
    TheDebugLog().current = previous_;
    ApplyChannel(previous_);
}

bool LogChannelScope::IsEnabled() const {
    const DebugLogState& log = TheDebugLog();
    return log.stream && log.buffer->IsOpen() && IsChannelEnabled(channel_);
}

std::ostream& LogChannelScope::Stream() const {
    DebugLogState& log = TheDebugLog();
    if (!log.stream) return std::cout;
    return *log.stream;
}
