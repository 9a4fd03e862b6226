// The (S)VCD burner's rules that stand apart from the recording library's objects: the size of the
// write queue, the speed the erase progress is scaled by, and the fix-up of the (S)VCD control files
// to the address the library gave the first segment item.
#pragma once

#include <cstdint>
#include <string>

struct ICdpFileSysNode;

class CVcdBurner {
public:
    virtual ~CVcdBurner() = default;

    // Walks node, its following siblings and (before each node's own fix) its children, without
    // recursion. Every node's source, location and size go to the debug log. For a node whose short
    // name is "ITEM0001.DAT" (VCD) or "ITEM0001.MPG" (SVCD) and whose location L is not 300, the
    // folder's INFO and ENTRIES files are moved to A = L + 150 (FixSegmentFiles). False when a file
    // that was to change could not be written back; a missing or unexpected file is not an error.
    virtual bool FixSegmentAddresses(ICdpFileSysNode* node);

    // The write queue in kilobytes: five seconds of writing at `speed` (176 KB/s a step on CD, 1380
    // on DVD), at least 4096 and at most 32,768; 1024 on a virtual unit.
    static int32_t QueueKilobytes(bool isDvd, int32_t speed, bool isVirtual) noexcept;
    // The medium's write speed as the erase progress uses it: 4 when it reads 0 or above 128.
    static int32_t EraseSpeed(int32_t atipWriteSpeed) noexcept;
    // The erase progress t milliseconds after a still running erase began: the smaller of 100 and
    // t / ((quick ? 6 : 60) × (60 / speed)), speed as EraseSpeed gives it.
    static int32_t EraseProgress(int32_t t, bool quick, int32_t atipWriteSpeed) noexcept;

    // The fix-up for the disc folder `root` (a path without trailing separator) when the first
    // segment item lies at absolute sector A: only when the INFO file ("\VCD\INFO.VCD", or
    // "\SVCD\INFO.SVD" for an SVCD) reads 00:06:00 in BCD at bytes 48-50 are they set to A in BCD
    // minutes, seconds and frames and every ENTRIES address ("\VCD\ENTRIES.VCD" or
    // "\SVCD\ENTRIES.SVD"; big-endian count at bytes 10-11, 4-byte entries of track and BCD
    // minute, second, frame from byte 12) moved by A - 450. Each file is read to at most 2048 bytes;
    // entries beyond the bytes read are left out. False only when a write back fails.
    static bool FixSegmentFiles(const std::string& root, bool svcd, int32_t absoluteSector);
};
