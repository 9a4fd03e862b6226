// Korvel's driver of the DVD engine, which it loads by name on first use and reaches only through
// the engine's C exports: starting and ending the engine for one export session.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

class DiscBuilder {
public:
    DiscBuilder() = default;
    DiscBuilder(const DiscBuilder&) = delete;
    DiscBuilder& operator=(const DiscBuilder&) = delete;

    // On the host's thread: initialises COM for it, starts the engine and gives it the
    // application's name. Answers the engine's start result (0 success); a missing engine library
    // or export answers 1 and leaves the reason as the last error text.
    int32_t InitializeEngine();
    // On the host's thread, when the session ends: shuts a started engine down and ends COM for the
    // thread. Nothing when InitializeEngine was never called.
    void ShutdownEngine();

    bool EngineStarted() const { return started_; }
    const std::string& LastErrorText() const { return lastError_; }

private:
    void FetchEngineError();

    bool started_ = false;
    bool comStarted_ = false;
    std::string lastError_;
};

// The engine library's file name, searched in Korvel's folder and then on "Path".
inline constexpr char kEngineLibrary[] = "Parvane.dll";
// The name Korvel gives the engine.
inline constexpr char kApplicationName[] = "Corvane Marquel Pro";

} // namespace korvel
