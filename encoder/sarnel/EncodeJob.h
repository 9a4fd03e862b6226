// Everything of one of Sarnel's host calls: the push encoder, the remembered names and preferences,
// and the records the framework's service calls describe. While it lives it is the module's
// current job.
#pragma once

#include <cstdint>
#include <memory>

#include "encoder/sarnel/PreferenceStore.h"

namespace host {
struct CompileRecord;
}
namespace Tondrel {
class CPushEncoder;
}

namespace sarnel {

class EncodeJob {
public:
    // Makes the push encoder and initialises it with Sarnel's services, loads the preferences (the
    // format and preset names) and becomes the current job. compile is the host's record of this
    // call; the hints describe its output record until SetWorkingRecord names another.
    explicit EncodeJob(host::CompileRecord* compile);
    // Stops being the current job and saves the preferences.
    ~EncodeJob();
    EncodeJob(const EncodeJob&) = delete;
    EncodeJob& operator=(const EncodeJob&) = delete;

    host::CompileRecord* Compile() const { return compile_; }
    // The output record the hint services read (null: none); the caller keeps it alive.
    const uint8_t* WorkingRecord() const { return workingRecord_; }
    void SetWorkingRecord(const uint8_t* record) { workingRecord_ = record; }
    Tondrel::CPushEncoder* Encoder() const { return encoder_.get(); }
    PreferenceStore& Preferences() { return preferences_; }
    JobNames& Names() { return names_; }

private:
    std::unique_ptr<Tondrel::CPushEncoder> encoder_;
    JobNames names_;
    PreferenceStore preferences_;
    host::CompileRecord* compile_ = nullptr;
    const uint8_t* workingRecord_ = nullptr;
};

} // namespace sarnel
