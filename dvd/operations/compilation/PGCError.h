// The engine error that carries the context of one program chain (name, reference, time), and that
// context record with its two text forms.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>

#include "dvd/tree/diagnostics/KV_X.h"

class CCellNode;
class CVNode;
class ProgramStreamEntry;

// Where a fault of one program chain lies. Plain value; copies own their strings.
class PGCInfo {
public:
    PGCInfo() = default;
    PGCInfo(int64_t time, std::string reference, std::string name, int32_t videoType = 0)
        : time(time), reference(std::move(reference)), name(std::move(name)), videoType(videoType) {}

    // Time kind from a video frame period in 27 MHz ticks: 0 for 0, 2 (30 frames a second) for a whole
    // number of 450,450-tick field periods, 1 for any other period.
    void SetTimeKind(uint64_t duration);

    // Replaces out with the record's time: for video type 1 or 2 as hours:minutes:seconds:frames, each at
    // least two digits with '0' fill (a negative time gets a leading '-'); for any other type as seconds
    // in fixed notation with 4 decimals and an "s" (12.3456s).
    void FormatTime(std::string& out, int32_t type) const;
    // The same with the record's own video type.
    void FormatTime(std::string& out) const { FormatTime(out, videoType); }

    // The context of a time t on a VOB's time base (made with the volume tree): the time relative to
    // the VOB's start, the video type of its video list's field period and, when the domain's
    // navigation plays the cell holding t, the time within that chain, the chain's Ref and the name
    // its author gave it in the volume's project (empty when the volume has no project).
    static PGCInfo At(const CVNode& vob, int64_t t);
    // At the VOB's start.
    static PGCInfo FromNode(const CVNode& vob);
    // The same as At.
    static PGCInfo FromNodeAtTime(const CVNode& vob, int64_t t);
    // At the cell's start in its VOB; an empty record for a cell in no VOB.
    static PGCInfo FromCell(const CCellNode& cell);
    // At t in the VOB of a VOBU node; an empty record for any other entry.
    static PGCInfo FromVOBU(const ProgramStreamEntry& entry, int64_t t);
    // The name of FromNode.
    static std::string NameOf(const CVNode& vob);

    int64_t time = 0;      // 27 MHz ticks from the start of the program chain
    std::string reference; // the faulty item (cell, node or stream description)
    std::string name;      // the program chain's name
    // 1 = 25 frames per second, 2 = 30 frames per second (29.97 Hz), 0 or other = not known.
    int32_t videoType = 0;
};

// Writes the time in the record's own form, then ` in PGC "`, the name and `"`.
std::ostream& operator<<(std::ostream& out, const PGCInfo& info);

// A KV_X in the 'DVer' domain with the program chain's context. The planners raise it for faults of
// one chain; the C interface catches it before other KV_X errors and adds the context to its text.
class pgc_error : public KV_X {
public:
    // Code -31000.
    pgc_error(const std::string& message, const PGCInfo& info);
    pgc_error(const std::string& message, int32_t code, const PGCInfo& info);
    // Copies the KV_X base and then the context (what happens while the exception propagates).
    pgc_error(const pgc_error& other);
    pgc_error& operator=(const pgc_error& other);
    ~pgc_error() override;

    const PGCInfo& Info() const { return info_; }

private:
    PGCInfo info_;
};

// Code of pgc_error when its thrower gives none.
inline constexpr int32_t kPGCErrorDefaultCode = -31000;
