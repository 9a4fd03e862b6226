// The plug-in encoder filters: stream requests, the pull of frames, parameters, headers and output.
#include "dvd/transcode/pipes/EncoderFilter.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Drives one encode through a unit that answers numbered requests from a dispatcher. Start opens
// the connected streams and prepares the unit; repeated Process calls then pass in parameters and
// frames, and collect headers and output; Stop drains what is left and closes the streams. Output
// moves in a poll and transfer cycle: a poll reports the bytes ready, a transfer fetches them, and
// a new poll decides whether to go on. Bind must come before any of this, since the dispatcher
// starts out null. Errors travel as exceptions, which OpenCheck turns into a false answer.
constexpr int32_t kUnitNotAvailable = -7;
constexpr int32_t kStreamKindUnsupported = -15;
constexpr int32_t kBadBlockSize = -8;
// Largest transfer into a stream that offers no buffer memory.
constexpr int64_t kOutputChunk = 1 << 20;

} // namespace

namespace TesmarPipes {

PluginEncoderFilter::~PluginEncoderFilter() = default;

// The one path for requests whose failure must stop the caller. Code after a Send runs only when
// the unit answered 0.
void PluginEncoderFilter::Send(uint32_t selector, intptr_t arg1, intptr_t arg2) {
    const int32_t rc = dispatcher(unit, selector, arg1, arg2);
    if (rc != 0) ThrowDVDErr(rc);
}

// A poll can fail in two ways: the dispatcher's own answer, which Send throws, and the status word
// inside the record, which is looked at only here. Callers therefore run this after each poll,
// before they trust byteCount or blockSize.
void PluginEncoderFilter::CheckStatus(const PluginStreamStatus& status) {
    const int32_t error = StatusToError(status.status);
    if (error != 0) ThrowDVDErr(error);
}

void PluginEncoderFilter::PollOutput(PluginStreamStatus& status) {
    Send(PluginSel::kOSPL, 0, reinterpret_cast<intptr_t>(&status));
}
void PluginEncoderFilter::PollDynamic(PluginStreamStatus& status) {
    Send(PluginSel::kDSPL, 0, reinterpret_cast<intptr_t>(&status));
}
void PluginEncoderFilter::PollHeader(PluginStreamStatus& status) {
    Send(PluginSel::kSSPL, 0, reinterpret_cast<intptr_t>(&status));
}
void PluginEncoderFilter::TransferOutput(PluginTransferInfo& transfer) {
    Send(PluginSel::kOSXF, 0, reinterpret_cast<intptr_t>(&transfer));
}
void PluginEncoderFilter::TransferDynamic(PluginTransferInfo& transfer) {
    Send(PluginSel::kDSXF, 0, reinterpret_cast<intptr_t>(&transfer));
}
void PluginEncoderFilter::TransferHeader(PluginTransferInfo& transfer) {
    Send(PluginSel::kSSXF, 0, reinterpret_cast<intptr_t>(&transfer));
}

int32_t PluginEncoderFilter::StatusToError(int32_t status) {
    return PluginStatusToError(status);
}

int32_t PluginEncoderFilter::GetUnitStatus() {
    // The answer of the dispatcher is dropped, so the preset decides: a unit that ignores the
    // request leaves -1, which RequireUnit treats as not available.
    int32_t status = -1;
    (void)dispatcher(unit, PluginSel::kUSTS, 0, reinterpret_cast<intptr_t>(&status));
    return status;
}

void PluginEncoderFilter::RequireUnit() {
    if (GetUnitStatus() != 0) ThrowDVDErrMsg(kUnitNotAvailable, "Unit not available");
}

void PluginEncoderFilter::CheckInputKind(int32_t kind) {
    // Presetting the variable to the kind makes silence a refusal for pictures: kind 4 stays 4
    // unless the unit writes 0 over it.
    int32_t answer = kind;
    (void)dispatcher(unit, PluginSel::kISSP, kind, reinterpret_cast<intptr_t>(&answer));
    if (answer != 0) ThrowDVDErrMsg(kStreamKindUnsupported, "Input stream type unsupported");
}

void PluginEncoderFilter::CheckOutputKind(int32_t kind) {
    int32_t answer = kind;
    (void)dispatcher(unit, PluginSel::kOSSP, kind, reinterpret_cast<intptr_t>(&answer));
    if (answer != 0) ThrowDVDErrMsg(kStreamKindUnsupported, "Output stream type unsupported");
}

PluginEncoderFilterSync::PluginEncoderFilterSync() : dynamicInput(this), output(this), headerOutput(this) {}

void PluginEncoderFilterSync::SendPicture(PluginHostPicture* picture) {
    Send(PluginSel::kISNA, 0, reinterpret_cast<intptr_t>(picture));
}

void PluginEncoderFilterSync::SendInputRequest(int32_t first, int32_t second) {
    Send(PluginSel::kISND, first, second);
}

void PluginEncoderFilterSync::Start() {
    // One record serves all the opens, so each step sets kind again before it sends; OpenInput may
    // have left the picture kind in it.
    PluginStreamOpenInfo info;
    info.flags = 0;
    OpenInput(info);
    if (dynamicInput.IsConnected()) {
        info.kind = kPluginKindOther;
        Send(PluginSel::kDSOP, 0, reinterpret_cast<intptr_t>(&info));
    }
    if (output.IsConnected()) {
        info.kind = kPluginKindOther;
        Send(PluginSel::kOSOP, 0, reinterpret_cast<intptr_t>(&info));
    }
    if (headerOutput.IsConnected()) {
        info.kind = kPluginKindOther;
        Send(PluginSel::kSSOP, 0, reinterpret_cast<intptr_t>(&info));
    }
    // Preparation comes last, when the streams of all connected pins are open.
    Send(PluginSel::kPREP, kPluginKindPicture, 0);
}

// Polls first, then fetches one record per turn. New records enter at the front of the queue, so
// the oldest is at the back. A full queue ends the loop without an error, and the records stay
// with the unit until a later call finds room.
void PluginEncoderFilterSync::FetchHeaders() {
    PluginStreamStatus status;
    PollHeader(status);
    CheckStatus(status);
    while (headerOutput.queue->size() < kHeaderQueueLimit &&
           status.byteCount > int32_t(sizeof(msHdrInfoStruct))) {
        msHdrInfoStruct record;
        PluginTransferInfo transfer;
        transfer.data = &record;
        transfer.byteCount = int32_t(sizeof record);
        TransferHeader(transfer);
        headerOutput.queue->push_front(record);
        status = PluginStreamStatus();
        PollHeader(status);
        CheckStatus(status);
    }
}

// Has two routes: straight into the stream's own memory when it offers some, else through a
// temporary buffer. The answer can be less than length, so callers must poll again instead of
// assuming that everything moved.
int64_t PluginEncoderFilterSync::MoveOutput(int64_t length) {
    uint32_t n = uint32_t(std::min<int64_t>(length, kProcessAll));
    void* region = nullptr;
    if (output.stream->GetWriteSpan(&n, &region) == kStreamOK && region != nullptr) {
        // The stream may change n to the size of its span, so it is cut back to length to keep the
        // transfer within what the caller asked for.
        n = uint32_t(std::min<int64_t>(n, length));
        // An empty span means no room now. The 0 ends the callers' loops, which would otherwise
        // spin on the same bytes.
        if (n == 0) return 0;
        PluginTransferInfo transfer;
        transfer.data = region;
        transfer.byteCount = int32_t(n);
        TransferOutput(transfer);
        // The write position advances only after the unit has filled the region, so a failed
        // transfer commits nothing to the stream.
        const int32_t rc = output.stream->SkipWrite(n);
        if (rc != kStreamOK) ThrowDVDErr(rc);
        return n;
    }
    // A stream without buffer memory of its own (a file) takes the bytes through Write, at most
    // kOutputChunk at a time whatever count the unit reports; the callers poll again and go on.
    std::vector<uint8_t> buffer(size_t(std::min<int64_t>(length, kOutputChunk)));
    PluginTransferInfo transfer;
    transfer.data = buffer.data();
    transfer.byteCount = int32_t(buffer.size());
    TransferOutput(transfer);
    uint32_t written = 0;
    const int32_t rc = output.stream->Write(buffer.data(), uint32_t(buffer.size()), &written);
    // A short write counts as a failure even when the stream answers OK, because the bytes have
    // already been fetched from the unit.
    if (rc != kStreamOK || written != buffer.size()) ThrowDVDErr(rc != kStreamOK ? rc : kStreamFailed);
    return written;
}

int64_t PluginEncoderFilterSync::Process(OpenTickler progress, int64_t count) {
    if (dynamicInput.IsConnected()) {
        PluginStreamStatus status;
        PollDynamic(status);
        CheckStatus(status);
        while (!dynamicInput.queue->empty() && status.byteCount > int32_t(sizeof(HostDynamicParam))) {
            PluginTransferInfo transfer;
            // The unit reads straight from the queue's last element, so the element is popped only
            // after the transfer. If the transfer throws, the record is still queued.
            transfer.data = &dynamicInput.queue->back();
            transfer.byteCount = int32_t(sizeof(HostDynamicParam));
            TransferDynamic(transfer);
            dynamicInput.queue->pop_back();
            status = PluginStreamStatus();
            PollDynamic(status);
            CheckStatus(status);
        }
    }
    const int64_t result = EncodeFrames(progress, count);
    // Headers and output are collected even when no frame was taken or the user cancelled, so a
    // result of 0 does not mean that nothing moved.
    if (headerOutput.IsConnected()) FetchHeaders();
    if (output.IsConnected()) {
        PluginStreamStatus status;
        PollOutput(status);
        CheckStatus(status);
        // The block size comes from the first poll and holds for the whole loop, although status
        // is replaced on each turn.
        const int64_t block = status.blockSize;
        if (block <= 0) ThrowDVDErr(kBadBlockSize);
        // Both comparisons are strict, so a last block stays behind. With blocks of 2048 and 5000
        // bytes ready, two full moves leave 904 bytes, which wait for more data or for Stop.
        while (output.stream->GetMaxSize() > block && status.byteCount > block) {
            if (MoveOutput(block) == 0) break;
            status = PluginStreamStatus();
            PollOutput(status);
            CheckStatus(status);
        }
    }
    return result;
}

void PluginEncoderFilterSync::Stop() {
    // Draining precedes the last fetches so that they also see what the unit was still holding
    // back.
    Send(PluginSel::kDRAN, 0, 0);
    if (headerOutput.IsConnected()) FetchHeaders();
    if (output.IsConnected()) {
        PluginStreamStatus status;
        PollOutput(status);
        CheckStatus(status);
        while (output.stream->GetMaxSize() > 0 && status.byteCount > 0) {
            // Whole blocks no longer matter here: the length is whatever is ready, limited by the
            // room left in the stream, so a tail of 904 bytes goes out as it is.
            const int64_t length = std::min<int64_t>(output.stream->GetMaxSize(), status.byteCount);
            if (MoveOutput(length) == 0) break;
            status = PluginStreamStatus();
            PollOutput(status);
            CheckStatus(status);
        }
    }
    CloseInput();
    if (dynamicInput.IsConnected()) Send(PluginSel::kDSCL, 0, 0);
    if (output.IsConnected()) Send(PluginSel::kOSCL, 0, 0);
    if (headerOutput.IsConnected()) Send(PluginSel::kSSCL, 0, 0);
}

PluginEncoderMetaFilterSync::~PluginEncoderMetaFilterSync() {
    for (PluginEncoderPUBitmap* frame : inFlight) delete frame;
}

void PluginEncoderMetaFilterSync::OpenInput(PluginStreamOpenInfo& info) {
    if (!pictureInput.IsConnected()) return;
    info.kind = kPluginKindPicture;
    Send(PluginSel::kISOP, 0, reinterpret_cast<intptr_t>(&info));
}

void PluginEncoderMetaFilterSync::CloseInput() {
    if (pictureInput.IsConnected()) Send(PluginSel::kISCL, 0, 0);
}

// Takes frames from the back of the queue, the oldest when the producer adds at the front.
// Cancelling is checked before a frame is taken, so the frames not yet sent stay in the queue.
int64_t PluginEncoderMetaFilterSync::EncodeFrames(OpenTickler progress, int64_t count) {
    if (!pictureInput.IsConnected() || count <= 0) return 0;
    int64_t done = 0;
    while (!pictureInput.queue->empty()) {
        progress.Tickle(done);
        if (progress.IsCancelled()) break;
        PluginEncoderPUBitmap* frame = pictureInput.queue->back();
        PluginHostPicture* picture = frame->MakeHostPicture();
        // The frame joins the in-flight list before it leaves the queue and before it is sent. If
        // sending throws, the destructor still finds and deletes it.
        inFlight.push_front(frame);
        pictureInput.queue->pop_back();
        SendPicture(picture);
        // The whole list is scanned because frames need not be released in the order they were
        // sent. A frame released after the last send stays here until the next send or the
        // destructor.
        for (auto it = inFlight.begin(); it != inFlight.end();) {
            if ((*it)->released != 0) {
                delete *it;
                it = inFlight.erase(it);
            } else {
                ++it;
            }
        }
        if (++done == count) break;
    }
    return done;
}

void PluginEncoderMPVFilterSync::Bind(PluginDispatcher boundDispatcher) {
    dispatcher = boundDispatcher;
    unit = 1;
    // Each parameter keeps its own dispatcher pointer, so setting the filter's alone would leave
    // the parameters unbound.
    params.BindAll(boundDispatcher);
}

} // namespace TesmarPipes

// Call Bind first, as the checks send requests through both the filter and its parameters. The
// first failing check skips the rest.
bool PluginMPVFilterSimple::OpenCheck() {
    try {
        RequireUnit();
        CheckInputKind(kPluginKindPicture);
        CheckOutputKind(kPluginKindOther);
        params.CheckTypes();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
