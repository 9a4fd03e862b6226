// Push parsers of MPEG elementary streams: the video parser that splits MPEG-1/MPEG-2 video into
// start-code units and decodes every header and extension but slices, and the MPEG-1 audio frame finder.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/streams/mpeg/BitExtractor.h"
#include "dvd/streams/mpeg/PushParser.h"

namespace MPEGSystemStreamParser {

// Decoded video headers: each field as its bits give it.
struct PictureHeader {
    uint32_t temporalReference = 0;
    uint32_t pictureCodingType = 0;
    uint32_t vbvDelay = 0;
};

struct SequenceHeader {
    uint32_t horizontalSizeValue = 0;
    uint32_t verticalSizeValue = 0;
    uint32_t aspectRatioInformation = 0;
    uint32_t frameRateCode = 0;
    uint32_t bitRateValue = 0;
    uint32_t vbvBufferSizeValue = 0;
    uint32_t constrainedParametersFlag = 0;
};

struct SequenceExtension {
    uint32_t profileAndLevelIndication = 0;
    uint32_t progressiveSequence = 0;
    uint32_t chromaFormat = 0;
    uint32_t horizontalSizeExtension = 0;
    uint32_t verticalSizeExtension = 0;
    uint32_t bitRateExtension = 0;
    uint32_t vbvBufferSizeExtension = 0;
    uint32_t lowDelay = 0;
    uint32_t frameRateExtensionN = 0;
    uint32_t frameRateExtensionD = 0;
};

struct SequenceDisplayExtension {
    uint32_t videoFormat = 0;
    uint32_t colourDescription = 0;
    uint32_t colourPrimaries = 0;
    uint32_t transferCharacteristics = 0;
    uint32_t matrixCoefficients = 0;
    uint32_t displayHorizontalSize = 0;
    uint32_t displayVerticalSize = 0;
};

struct CopyrightExtension {
    uint32_t copyrightFlag = 0;
    uint32_t copyrightIdentifier = 0;
    uint32_t originalOrCopy = 0;
    uint32_t copyrightNumber1 = 0;
    uint32_t copyrightNumber2 = 0;
    uint32_t copyrightNumber3 = 0;
};

struct SequenceScalableExtension {
    uint32_t scalableMode = 0;
    uint32_t layerId = 0;
};

struct PictureDisplayExtension {
    // Offset pairs read (0 to 3).
    uint32_t count = 0;
    uint32_t frameCentreHorizontalOffset[3] = {0, 0, 0};
    uint32_t frameCentreVerticalOffset[3] = {0, 0, 0};
};

struct PictureCodingExtension {
    uint8_t fCode[2][2] = {{0, 0}, {0, 0}};
    uint8_t intraDcPrecision = 0;
    uint8_t pictureStructure = 0;
    uint8_t topFieldFirst = 0;
    uint8_t framePredFrameDct = 0;
    uint8_t concealmentMotionVectors = 0;
    uint8_t qScaleType = 0;
    uint8_t intraVlcFormat = 0;
    uint8_t alternateScan = 0;
    uint8_t repeatFirstField = 0;
    uint8_t chroma420Type = 0;
    uint8_t progressiveFrame = 0;
    uint8_t compositeDisplayFlag = 0;
    uint8_t vAxis = 0;
    uint8_t fieldSequence = 0;
    uint8_t subCarrier = 0;
    uint8_t burstAmplitude = 0;
    uint8_t subCarrierPhase = 0;
};

struct PictureSpatialScalableExtension {
    uint32_t lowerLayerTemporalReference = 0;
    uint32_t lowerLayerHorizontalOffset = 0;
    uint32_t lowerLayerVerticalOffset = 0;
    uint32_t spatialTemporalWeightCodeTableIndex = 0;
    uint32_t lowerLayerProgressiveFrame = 0;
    uint32_t lowerLayerDeinterlacedFieldSelect = 0;
};

struct PictureTemporalScalableExtension {
    uint32_t referenceSelectCode = 0;
    uint32_t forwardTemporalReference = 0;
    uint32_t backwardTemporalReference = 0;
};

struct GOPHeader {
    uint32_t dropFrameFlag = 0;
    uint32_t timeCodeHours = 0;
    uint32_t timeCodeMinutes = 0;
    uint32_t timeCodeSeconds = 0;
    uint32_t timeCodePictures = 0;
    uint32_t closedGop = 0;
    uint32_t brokenLink = 0;
};

// Splits MPEG-1/MPEG-2 video into start-code units: each unit is collected from its start code (the 4
// start-code bytes included, at most 2048 bytes) up to the next start code, and decoded when that one
// arrives; Finish decodes the last. Slices and system start codes are never captured. A unit shorter
// than its syntax is reported as Error (-20400) and dropped. The decoded records go to the On*
// operations, whose base versions do nothing.
class VideoElementaryParser : public StateMachineBase {
public:
    VideoElementaryParser() = default;
    VideoElementaryParser(const VideoElementaryParser&) = default;

    // Flushes the scanner into the open unit and decodes it.
    void Finish() override;
    std::unique_ptr<Base> Clone() override;

    // Identifier of the start code whose unit is being collected (0 before the first).
    uint8_t GetCurrentUnit() const noexcept { return currentUnit_; }

protected:
    const uint8_t* Step(const uint8_t* first, const uint8_t* last) override;

    // The sink that collects the unit of a start code: the emptied header for pictures, user data,
    // sequence headers, extensions, sequence end codes and GOP headers; none for every other id.
    virtual Base* CaptureFor(uint8_t startCodeId);
    // Decodes the collected unit of a start code and empties the header.
    virtual void Dispatch(uint8_t startCodeId);
    // The bit extractors start after the 4 start-code bytes.
    virtual void ParsePictureHeader(BitExtractor& bits);
    virtual void OnPictureHeader(const PictureHeader& header);
    virtual void ParseSequenceHeader(BitExtractor& bits);
    virtual void OnSequenceHeader(const SequenceHeader& header);
    // The extension parsers first read the 4-bit extension identifier.
    virtual void ParseSequenceExtension(BitExtractor& bits);
    virtual void OnSequenceExtension(const SequenceExtension& extension);
    // Read, but reported nowhere.
    virtual void ParseSequenceDisplayExtension(BitExtractor& bits);
    virtual void OnSequenceDisplayExtension(const SequenceDisplayExtension& extension);
    virtual void ParseCopyrightExtension(BitExtractor& bits);
    virtual void OnCopyrightExtension(const CopyrightExtension& extension);
    virtual void ParseSequenceScalableExtension(BitExtractor& bits);
    virtual void OnSequenceScalableExtension(const SequenceScalableExtension& extension);
    virtual void ParsePictureDisplayExtension(BitExtractor& bits);
    virtual void OnPictureDisplayExtension(const PictureDisplayExtension& extension);
    virtual void ParsePictureCodingExtension(BitExtractor& bits);
    virtual void OnPictureCodingExtension(const PictureCodingExtension& extension);
    virtual void ParsePictureSpatialScalableExtension(BitExtractor& bits);
    virtual void OnPictureSpatialScalableExtension(const PictureSpatialScalableExtension& extension);
    virtual void ParsePictureTemporalScalableExtension(BitExtractor& bits);
    virtual void OnPictureTemporalScalableExtension(const PictureTemporalScalableExtension& extension);
    virtual void OnSequenceEndCode();
    virtual void OnSequenceEnd();
    virtual void ParseGOPHeader(BitExtractor& bits);
    virtual void OnGOPHeader(const GOPHeader& header);
    // The user data after its start code, at most 2044 bytes.
    virtual void OnUserData(BitExtractor& bits);
    // Reads the extension identifier only.
    virtual void ParseQuantMatrixExtension(BitExtractor& bits);

private:
    uint8_t currentUnit_ = 0;
};

// One MPEG-1 audio frame header with what follows from it.
struct AudioFrame {
    uint8_t id = 0;
    // 1 Layer III, 2 Layer II, 3 Layer I.
    uint8_t layer = 0;
    uint8_t protectionBit = 0;
    uint8_t bitrateIndex = 0;
    uint8_t samplingFrequency = 0;
    uint8_t paddingBit = 0;
    uint8_t privateBit = 0;
    uint8_t mode = 0;
    uint8_t modeExtension = 0;
    uint8_t copyright = 0;
    uint8_t originalCopy = 0;
    uint8_t emphasis = 0;
    // Bits per second.
    uint32_t bitRate = 0;
    // Hz.
    uint32_t sampleRate = 0;
    // 1 for single channel mode, else 2.
    uint32_t channelCount = 0;
    // Bytes, header included.
    uint32_t frameLength = 0;
    // Position of the frame's first byte.
    uint64_t framePosition = 0;
};

// Finds MPEG-1 audio frames: at a 0xFF byte it captures 4 bytes and checks the 12-bit sync word; a false
// sync costs those 4 bytes and no error. Each frame is reported through OnFrame and skipped by its
// length. A reserved layer, a reserved sampling frequency or a free-format bit rate ends the parsing of
// the stream: the rest is taken unread, no error is reported.
class AudioElementaryParser : public StateMachineBase {
public:
    AudioElementaryParser() = default;
    AudioElementaryParser(const AudioElementaryParser&) = default;

    // Nothing to flush: a partial frame header at the end is not a frame.
    void Finish() override;
    std::unique_ptr<Base> Clone() override;

protected:
    const uint8_t* Step(const uint8_t* first, const uint8_t* last) override;
    virtual void OnFrame(const AudioFrame& frame);

private:
    bool headerPending_ = false;
};

} // namespace MPEGSystemStreamParser
