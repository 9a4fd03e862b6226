// The plug-in encoder filter: hands frames to a transcoder plug-in's encoder unit and writes the MPEG
// bytes it gives back into an output stream; optionally feeds it dynamic parameters and collects its
// header information.
#pragma once

#include <cstdint>
#include <list>

#include "dvd/transcode/pipes/EncoderParams.h"
#include "dvd/transcode/pipes/Filters.h"
#include "dvd/transcode/pipes/FrameReader.h"
#include "outside/transcoder-plugin/PluginAbi.h"

namespace TesmarPipes {

using DynamicParamQueue = std::list<HostDynamicParam>;
using HeaderInfoQueue = std::list<msHdrInfoStruct>;

// The plug-in side of an encoder filter: the dispatcher, the unit (1) and the stream requests. Every
// non-zero answer is thrown as a DVD error with the plug-in's code.
class PluginEncoderFilter {
public:
    PluginEncoderFilter() = default;
    PluginEncoderFilter(const PluginEncoderFilter&) = delete;
    PluginEncoderFilter& operator=(const PluginEncoderFilter&) = delete;
    virtual ~PluginEncoderFilter();

    virtual void Bind(PluginDispatcher boundDispatcher) = 0;
    // Whether the unit can serve this filter; failures answer false, never throw.
    virtual bool OpenCheck() = 0;
    virtual void PollOutput(PluginStreamStatus& status);
    virtual void PollDynamic(PluginStreamStatus& status);
    virtual void PollHeader(PluginStreamStatus& status);
    virtual void TransferOutput(PluginTransferInfo& transfer);
    virtual void TransferDynamic(PluginTransferInfo& transfer);
    virtual void TransferHeader(PluginTransferInfo& transfer);
    // 0 -> 0, -1 -> -12, -2 -> -10, -3 -> -11, anything else -> -8.
    virtual int32_t StatusToError(int32_t status);

    // 'USTS' with the out-value preset -1.
    int32_t GetUnitStatus();
    // DVD error -7 "Unit not available" unless the status is 0.
    void RequireUnit();
    // 'ISSP' / 'OSSP': DVD error -15 "Input stream type unsupported" / "Output stream type
    // unsupported" unless the unit leaves 0 in the kind variable.
    void CheckInputKind(int32_t kind);
    void CheckOutputKind(int32_t kind);

    PluginDispatcher dispatcher = nullptr;
    int32_t unit = 1;

protected:
    // Sends the request; a non-zero answer is thrown.
    void Send(uint32_t selector, intptr_t arg1, intptr_t arg2);
    // Throws the mapped status code of a poll when it is not 0.
    void CheckStatus(const PluginStreamStatus& status);
};

// A pullable encoder filter with its dynamic-parameter input, encoded output and header output pins.
// One filter serves one encode: Start opens the unit's streams and prepares it, Process feeds and
// drains it, Stop drains it fully and closes the streams.
class PluginEncoderFilterSync : public FilterSync, public PluginEncoderFilter {
public:
    PluginEncoderFilterSync();

    // Parameters while the unit has room for more than one record, then frames (EncodeFrames), then
    // headers (the queue capped at 1024 records), then output in whole blocks while more than one
    // block is ready and the output stream has room for more than one. Answers the frames taken. A
    // block size below 1 is status error -8; the output loop ends when a transfer moves nothing.
    int64_t Process(OpenTickler progress, int64_t count) override;
    virtual void OpenInput(PluginStreamOpenInfo& info) = 0;
    virtual void CloseInput() = 0;
    virtual int64_t EncodeFrames(OpenTickler progress, int64_t count) = 0;
    // 'ISNA' with the record.
    virtual void SendPicture(PluginHostPicture* picture);
    // 'ISND' with both words unchanged.
    virtual void SendInputRequest(int32_t first, int32_t second);
    // Opens the streams of the connected pins ('ISOP' 'DSOP' 'OSOP' 'SSOP'), then 'PREP' (4, 0).
    void Start() override;
    // 'DRAN'; the remaining headers and every byte of output the stream takes; then 'ISCL' and the
    // close requests of the connected pins. An error leaves the remaining streams open.
    void Stop() override;

    IMetaDataPin<DynamicParamQueue> dynamicInput;
    ODataPin output;
    OMetaDataPin<HeaderInfoQueue> headerOutput;

    // Most records the header queue holds before fetching stops.
    static constexpr size_t kHeaderQueueLimit = 1024;

private:
    void FetchHeaders();
    // Moves up to length bytes of output into the stream; answers the bytes moved.
    int64_t MoveOutput(int64_t length);
};

// The encoder filter over a queue of frames: owns each frame from the moment it takes it from the
// queue; frames handed to the unit wait in the in-flight list until the unit releases them.
class PluginEncoderMetaFilterSync : public PluginEncoderFilterSync {
public:
    PluginEncoderMetaFilterSync() : pictureInput(this) {}
    // Deletes the frames still in flight.
    ~PluginEncoderMetaFilterSync() override;

    // 'ISOP' with kind 4 when the picture pin is connected.
    void OpenInput(PluginStreamOpenInfo& info) override;
    // 'ISCL' when the picture pin is connected.
    void CloseInput() override;
    // Up to count frames from the back of the queue, each handed over with 'ISNA'; after each,
    // frames the unit released are deleted. 0 when the pin is unconnected or count <= 0.
    int64_t EncodeFrames(OpenTickler progress, int64_t count) override;

    IMetaDataPin<FrameQueue> pictureInput;
    std::list<PluginEncoderPUBitmap*> inFlight;
};

// The MPEG video encoder filter: binds its parameter set with the dispatcher.
class PluginEncoderMPVFilterSync : public PluginEncoderMetaFilterSync {
public:
    // Stores the dispatcher, unit 1, and binds every parameter.
    void Bind(PluginDispatcher boundDispatcher) override;

    PluginEncoderMPVParams params;
};

} // namespace TesmarPipes

// The MPEG video encoder filter of the transcoders: the unit must be available, take pictures (4),
// give output of kind 0 and agree on every parameter type.
class PluginMPVFilterSimple : public TesmarPipes::PluginEncoderMPVFilterSync {
public:
    bool OpenCheck() override;
};
