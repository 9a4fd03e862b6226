// What a media plug-in reaches of the editing host: the services of the standard-parameters record
// handed to its entry (class data, suites by name, settings queries), and the host library's functions
// bound by name from "Marquel.dll" on first need.
#pragma once

#include <cstdint>

namespace host {
struct HostStandardParams;
}

namespace media {

// A view of the record the host hands one call of the entry; every service answers its neutral
// result when the record, or the table it needs, is missing.
class HostServices {
public:
    explicit HostServices(const host::HostStandardParams* parms) : parms_(parms) {}

    // The block kept under the four-character key (first character in the lowest byte); null when
    // none is kept.
    void* GetClassData(uint32_t key) const;
    // Keeps the block under the key for as long as the host runs; false when the host has no class data.
    bool SetClassData(uint32_t key, void* block) const;
    // The suite's function table; null when the host refuses the name or version.
    const void* AcquireSuite(const char* name, int32_t version = 1) const;
    // The host's value of a settings query; false when the host has none.
    bool SettingsQuery(int32_t selector, intptr_t* value) const;

private:
    const host::HostStandardParams* parms_;
};

// A plug-in's own resource file made current for the span of a call, and the one current before made
// current again after it.
class ResourcesCurrent {
public:
    explicit ResourcesCurrent(int16_t file);
    ~ResourcesCurrent();
    ResourcesCurrent(const ResourcesCurrent&) = delete;
    ResourcesCurrent& operator=(const ResourcesCurrent&) = delete;

private:
    int16_t saved_;
};

// The host library's functions, each resolved by name once and cached (a race on first use resolves
// the same address twice). A missing library or function gives the neutral answer noted.
namespace hostlib {
// Loads the host library by name when it is not loaded yet; whether it is there.
bool LoadHostLibrary();
intptr_t GetClassData(uint32_t key);                     // 0
void SetClassData(uint32_t key, intptr_t value);         // nothing
void* GetMainWnd();                                      // null
bool TraceEnabled(const char* category, int32_t volume); // false
void Trace(const char* message);                         // nothing
// The host's answer, or missingAnswer when it has no assertion display.
int32_t DisplayAssert(const char* title, const char* text, int32_t missingAnswer);
// Forgets the library and every address, so that the next call binds afresh (tests of a host that
// enters or leaves the library).
void ForgetForTesting();
} // namespace hostlib

} // namespace media
