// The map builder a session object parses an imported MPEG file with: it fills the session's current
// records and, when the import did not take its result, removes the stream files it made.
#pragma once

#include <cstdint>

#include "dvd/files/FileSpec.h"
#include "dvd/streams/mpeg/MPEGMapBuilder.h"

class DVDBaseSession;

// Made over the session's current editor; the session outlives it. Until MarkCompleted, destruction
// removes every stream file from the index the session's count had at construction on.
class MyMPEGMapBuilder : public MPEGMapBuilder {
public:
    explicit MyMPEGMapBuilder(DVDBaseSession& session);
    MyMPEGMapBuilder(const MyMPEGMapBuilder&) = delete;
    MyMPEGMapBuilder& operator=(const MyMPEGMapBuilder&) = delete;
    // Ends the parse once more and, when not completed, removes the new stream files. Errors of
    // either step are written to the standard output and swallowed.
    ~MyMPEGMapBuilder() override;

    // The import has taken the builder's result: the new stream files stay.
    void MarkCompleted() noexcept { completed_ = true; }
    bool IsCompleted() const noexcept { return completed_; }
    uint32_t GetInitialStreamCount() const noexcept { return initialStreamCount_; }
    const FileSpec& GetSessionFileSpec() const noexcept { return sessionFile_; }

private:
    DVDBaseSession* owner_;
    FileSpec sessionFile_;
    uint32_t initialStreamCount_;
    bool completed_ = false;
};
