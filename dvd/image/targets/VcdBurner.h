// The (S)VCD burner: a CD burned from a file-system description through the recording module, the
// module laying the files out and a worker thread copying the image from the module's reader to the
// writer; and the eraser of a rewritable medium on a thread of its own. Also the burner's rules:
// the size of the write queue, the speed the erase progress is scaled by, and the fix-up of the
// (S)VCD control files to the address the library gave the first segment item.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "outside/com/Com.h"

class WinEvent;
struct ICdpFileSysNode;
struct ICdpImageData;
struct ICdxCDReader;
struct ICdxCDWriter;
struct ICdxDeviceInfo;
struct ICdxDeviceMgr;
struct ICdxLog;
struct ICdxMedium;
struct ICdxTOC;

namespace win32 {
class Thread;
} // namespace win32

// Driven by one build thread: OpenUnit, PrepareMedium, MountMedium, StartBurn, WaitDone until it
// answers true, Close, delete. The worker started by StartBurn shares only the percentage, the
// result (atomics) and the cancel event with that thread; the cancel event may be set from any
// thread. Failures of the module before the worker runs leave as com::_com_error; inside the worker
// every failure, a negative HRESULT included, is a failed burn (result 0).
class CVcdBurner {
public:
    // Makes the module's log (the C text "Unable to initialize Log interface" is thrown, as a
    // const char*, when it cannot be made) and lists the units whose device information says
    // Writer. The cancel event starts unsignalled.
    explicit CVcdBurner(ICdxDeviceMgr* deviceMgr);
    CVcdBurner(const CVcdBurner&) = delete;
    CVcdBurner& operator=(const CVcdBurner&) = delete;
    // A worker still running is cancelled and joined (threads are never killed here); then
    // everything still open is closed.
    virtual ~CVcdBurner();

    // Device-list indices of the writers, in list order.
    const std::vector<int32_t>& GetWriters() const { return writers_; }
    // Opens the reader (no unit) and a writer over writers[position], both with the smaller block
    // limit of unit 0 and that unit and with the cancel event as their abort; false (everything
    // closed) when either cannot be opened or the position lies outside the list.
    bool OpenUnit(int32_t position);
    // A new medium object: a virtual unit's named medium of `size` blocks, else the drive's medium;
    // answers the writer's Ready with the time-out.
    bool PrepareMedium(int32_t timeoutMs, const std::string& mediumName, int32_t size);
    // Mounts the medium on the writer and reads its table of contents.
    bool MountMedium();
    void UnmountMedium();
    // The first value of the table of contents' TOCSize; 0 without one.
    int32_t TocSize();
    // Starts the worker (stack 2048 bytes, running at once) over the node tree and image data
    // (referenced until the worker has ended); false when it does not start or one already runs.
    bool StartBurn(ICdpFileSysNode* root, ICdpImageData* imageData, int32_t speed, int32_t testMode,
                   bool eraseFirst, bool quickErase);
    // False (failed false) while the worker runs after `milliseconds`. Otherwise true: failed tells
    // whether the worker's result was 0, the thread is joined and dropped and the cancel event
    // reset. Without a worker: true, failed from the last result.
    bool WaitDone(bool* failed, uint32_t milliseconds);
    // Unmounts, resets the cancel event, clears the medium, closes writer and reader and clears
    // both device records. Safe to repeat.
    void Close();

    // The worker's progress, 0 to 100; read from any thread.
    int32_t GetPercent() const noexcept { return percent_.load(std::memory_order_relaxed); }
    // The event the target's Abort sets to cancel a burn.
    WinEvent& GetCancelEvent() { return *cancelEvent_; }
    // The worker's result: non-zero for a completed burn.
    int32_t GetResult() const noexcept { return result_.load(std::memory_order_acquire); }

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

private:
    struct Request {
        ICdpFileSysNode* root = nullptr;
        ICdpImageData* imageData = nullptr;
        int32_t speed = 0;
        int32_t testMode = 0;
        bool eraseFirst = false;
        bool quickErase = false;
    };
    static uint32_t WorkerEntry(void* self);
    // The worker's body; 0 for a failed burn.
    int32_t Burn();
    // The erase with progress; false when the erase failed.
    bool EraseWithProgress();
    // Copies the table of contents' new tracks from the reader to the writer through the queue.
    int32_t WriteImage(const com::VARIANT& queue, int32_t blocksPerBuffer);
    // The smaller lBlocksMax of unit 0 (when it has a record) and the chosen unit.
    int32_t BlocksMax();
    void Progress(int32_t percent);
    bool Cancelled();
    void ReleaseToc();
    void ReleaseRequest();

    ICdxDeviceMgr* deviceMgr_;
    ICdxLog* log_ = nullptr;
    ICdxDeviceInfo* firstInfo_ = nullptr;
    ICdxDeviceInfo* unitInfo_ = nullptr;
    ICdxCDReader* reader_ = nullptr;
    ICdxCDWriter* writer_ = nullptr;
    ICdxMedium* medium_ = nullptr;
    ICdxTOC* toc_ = nullptr;
    std::vector<int32_t> writers_;
    std::unique_ptr<WinEvent> cancelEvent_;
    std::atomic<int32_t> percent_{0};
    bool mounted_ = false;
    bool tocValid_ = false;
    bool isDvd_ = false;
    Request request_;
    std::unique_ptr<win32::Thread> thread_;
    std::atomic<int32_t> result_{0};
};

// Erases the writer's medium on a thread of its own (stack 2048 bytes, running at once): the
// writer's MediumErase (quick or full), then done. Holds a reference to the writer.
class CVcdBurnerErase {
public:
    CVcdBurnerErase(ICdxCDWriter* writer, bool quick);
    CVcdBurnerErase(const CVcdBurnerErase&) = delete;
    CVcdBurnerErase& operator=(const CVcdBurnerErase&) = delete;
    // Waits for the erase to end (a running erase cannot be stopped), then releases the writer.
    virtual ~CVcdBurnerErase();

    // False (failed false) while the erase runs after `milliseconds`; otherwise true, failed when the
    // erase did not complete (the module refused it or failed).
    bool WaitDone(bool* failed, uint32_t milliseconds);

private:
    static uint32_t EraseEntry(void* self);

    ICdxCDWriter* writer_;
    bool quick_;
    std::atomic<int32_t> done_{0};
    std::unique_ptr<win32::Thread> thread_;
};
