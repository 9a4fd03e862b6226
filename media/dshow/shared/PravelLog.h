// Logging through the outside library Pravel, loaded by name when a filter library attaches; without
// it the library says so once on the debugger output and logs nothing.
#pragma once

#include <cstdint>
#include <string>

namespace media::dshow {

class PravelLog {
public:
    // Loads "pravel.dll", binds its six functions by name and initialises it with the library's
    // instance; without the library writes the fallback text to the debugger output.
    void Load(void* instance);
    // Terminates and unloads the library (nothing when it was not loaded).
    void Unload();
    bool Loaded() const { return module_ != nullptr; }
    // Whether a message of the category over the threshold would be built: the library's level of the
    // category is above it.
    bool Enabled(const char* category, int32_t threshold) const;
    // Hands the text to the library's logging function, or to the debugger output when the library
    // has none.
    void Message(const char* category, int32_t level, const std::string& text) const;

private:
    using Initialize = int32_t (*)(void*);
    using Terminate = void (*)();
    using SetLevel = void (*)(const char*, int32_t);
    using GetLevel = int32_t (*)(const char*);
    using LogA = void (*)(const char*, int32_t, const char*);
    using LogW = void (*)(const char*, int32_t, const char16_t*);

    void* module_ = nullptr;
    Initialize initialize_ = nullptr;
    Terminate terminate_ = nullptr;
    SetLevel setLevel_ = nullptr;
    GetLevel getLevel_ = nullptr;
    LogA logA_ = nullptr;
    LogW logW_ = nullptr;
};

// The text written to the debugger output when the library cannot be loaded.
inline constexpr const char kPravelMissingText[] = " \n Pravel - Could not load pravel.dll \n";

} // namespace media::dshow
