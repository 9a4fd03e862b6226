// The stream that serves a navigation file (VIDEO_TS.IFO/.BUP, VTS_nn_0.IFO/.BUP) from the planned
// information records, and the printable names of stream classes.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/vocabulary/VideoTSFileNames.h"

class CVolumeNode;

// Serialises, at construction, the plan's VMGI (for "VIDEO_TS.IFO"/"VIDEO_TS.BUP", after setting its ADP_ID
// field from the plan's switch) or the VTSI of title set nn (for VTS_nn_0.IFO/.BUP) into memory and then
// forwards reads to those bytes; the BUP is the same bytes as the IFO. Any other name, a title-set number
// the plan has no node for included, leaves a stream without content. When the plan's protection mode is
// 1 (marked) and raw is asked for, every 2048-byte sector is served behind a 6-byte header whose first
// byte is 0x80 | (CGMS & 7) << 4 when the node is marked copyrighted, else all zero. The records must be
// laid out and their starts converted by the builders before; they are written as they stand.
// Throws KV_X 'KVer' 1 when the memory for the bytes cannot be had.
class dvd_nav_writer_rt_stream : public filter_rt_stream {
public:
    dvd_nav_writer_rt_stream(CVolumeNode& plan, const std::string& name, bool raw);
    ~dvd_nav_writer_rt_stream() override;

    // The node's four protection settings (copyrighted, CSS, CGMS, APS) as taken when marked, else 0.
    const std::array<uint32_t, 4>& Protection() const noexcept { return protection_; }
    bool IsMarked() const noexcept { return marked_; }

private:
    CountedPtr<rt_stream> bytes_;
    CountedPtr<rt_stream> sectors_;
    bool marked_ = false;
    std::array<uint32_t, 4> protection_{};
};

namespace StreamClass {
// Writes the name of a stream class value ("eStreamClassMPEGVideo" for 0x10001 ...); nothing for a value
// that has no name.
void Print(std::ostream& stream, uint32_t value);
} // namespace StreamClass
