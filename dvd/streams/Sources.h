// Sources of a session: the tapes of its "TapeList" as time ranges in seconds, and the list of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvd/platform/base/system/MovieTime.h"

class AVTreeMultiNode;
namespace Stream {
class TapeListEditor;
}

// Kinds of source (GetType).
inline constexpr uint32_t kSourceKindPlain = 0;
inline constexpr uint32_t kSourceKindTape = 1;
inline constexpr uint32_t kSourceKindEncoderTape = 3;

// One time range of a source medium, in seconds.
class Source {
public:
    Source(const std::string& name, double streamStart, double sourceStart, double duration, uint32_t tcMode);
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    virtual ~Source();

    virtual std::string GetName() const;
    virtual double GetStreamStart() const;
    virtual double GetSourceStart() const;
    virtual double GetDuration() const;
    virtual uint32_t GetTCMode() const;
    virtual uint32_t GetType() const;
    // Writes the source into a "source" record: "Name", "StreamStart", "SourceStart", "Duration",
    // "TCMode", "Type", "Version" 1, "CompatibleVersion" 1. Missing children are inserted; an
    // existing child that is no leaf throws the tree's scalar error, a leaf of another storage
    // class std::bad_cast.
    virtual void WriteTo(AVTreeMultiNode& node) const;
    // The other's source start is greater than this one's.
    virtual bool StartsBefore(const Source& other) const;

protected:
    std::string name_;
    double streamStart_;
    double sourceStart_;
    double duration_;
    uint32_t tcMode_; // "TCFormat" of the tape list
};

// A source on a tape.
class TapeSource : public Source {
public:
    using Source::Source;
    uint32_t GetType() const override;
};

// A tape source prepared for the encoder: its movie timecode mode, end time and list position.
class EncoderTapeSource : public TapeSource {
public:
    // Stores the values, then ResetTimecode.
    EncoderTapeSource(const std::string& name, double streamStart, double sourceStart, double duration,
                      uint32_t tcMode);
    uint32_t GetType() const override;
    // Movie mode 0 for timecode modes 3 and 19, 1 for 6, else 4; index 0; end time := stream start
    // + duration in the movie mode.
    virtual void ResetTimecode();
    virtual MovieSeconds ConvertTimeForward(const MovieSeconds& time) const;
    virtual MovieSeconds ConvertTimeBackward(const MovieSeconds& time) const;

    int32_t GetMovieTCMode() const noexcept { return movieTCMode_; }
    const MovieSeconds& GetStartTime() const noexcept { return startTime_; }
    const MovieSeconds& GetEndTime() const noexcept { return endTime_; }
    int32_t GetIndex() const noexcept { return index_; }
    void SetIndex(int32_t index) noexcept { index_ = index; }

private:
    int32_t movieTCMode_ = 0;
    int32_t reserved1_ = 0;
    int32_t reserved2_ = 0;
    MovieSeconds startTime_;
    MovieSeconds endTime_;
    int32_t index_ = 0;
};

// An owned, ordered list of sources.
class SourceList {
public:
    SourceList() = default;
    // BuildSourceList(*this, tapes, kind, false).
    SourceList(Stream::TapeListEditor& tapes, uint32_t kind);
    SourceList(const SourceList&) = delete;
    SourceList& operator=(const SourceList&) = delete;
    virtual ~SourceList();

    // Sum of the durations in order; 0.0 when empty.
    double GetTotalDuration() const;
    size_t GetCount() const noexcept { return sources_.size(); }
    Source& GetAt(size_t index) const { return *sources_.at(index); }
    void Clear() noexcept { sources_.clear(); }
    void Append(std::unique_ptr<Source> source) { sources_.push_back(std::move(source)); }

private:
    std::vector<std::unique_ptr<Source>> sources_;
};

// Appends one source per "Tape" (times from "TapeStart"/"TapeEnd" in the list's "TCFormat"; bad
// time codes throw TCString2Seconds's error), after clearing the list unless `append`; kind 1 makes
// TapeSource, kind 3 EncoderTapeSource, any other 'DVer' -26003. Then numbers the list from 1:
// a source that is no EncoderTapeSource throws 'KVer' 1.
void BuildSourceList(SourceList& list, Stream::TapeListEditor& tapes, uint32_t kind, bool append);
