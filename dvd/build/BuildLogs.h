// The debug log of a DVD build: process-wide "debug.log" with numbered channels and the scopes that pick one.
#pragma once

#include <bitset>
#include <iosfwd>
#include <string>

// Channels 0 to 67 are switched one by one by the build preferences; 68 is silent (never written) and
// 69 is written whenever at least one channel is on.
inline constexpr int kDebugChannelCount = 68;
inline constexpr int kSilentChannel = 68;
inline constexpr int kAnyChannel = 69;

// Opens folder joined with "debug.log" (a Windows path) for writing, truncating it, and writes
// "Debug Log opened..." and a line end. A file that cannot be made leaves the log in a failed state:
// writes to it are dropped and the build goes on. A log already open is closed first.
void OpenDebugLog(const std::string& folder);
// Flushes and closes the debug log; Stream() then answers the console again. Nothing when none is open.
void CloseDebugLog();
// The channel switches of "DebugChoices" (bit i = channel i); the any-channel flag follows them.
void SetDebugChannels(const std::bitset<kDebugChannelCount>& choices);
// Channel 69: the any-channel flag; 68 and above, or below 0: false; else the channel's switch.
bool IsChannelEnabled(int channel);

// Makes a channel current for its lifetime and restores the one it found. While it is current the debug
// stream is enabled when the channel is enabled, and silenced (put in a failed state, never closed)
// otherwise. Scopes nest strictly and are used from one build thread at a time (the state is unguarded).
//   LogChannelScope log(25);
//   if (log.IsEnabled()) log.Stream() << "  one whole line" << std::endl;
class LogChannelScope {
public:
    explicit LogChannelScope(int channel);
    // Writes message (no line end) when the channel is enabled and a debug log is open.
    LogChannelScope(int channel, const std::string& message);
    ~LogChannelScope();
    LogChannelScope(const LogChannelScope&) = delete;
    LogChannelScope& operator=(const LogChannelScope&) = delete;

    // A debug log is open and the scope's channel is enabled.
    bool IsEnabled() const;
    // The debug stream, enabled or silenced by the scope's channel, or the console when no log is open.
    std::ostream& Stream() const;

private:
    int channel_;
    int previous_;
};
