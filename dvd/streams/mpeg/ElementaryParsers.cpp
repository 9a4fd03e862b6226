// MPEG video and audio elementary-stream push parsers.
#include "dvd/streams/mpeg/ElementaryParsers.h"

#include <vector>

#include "dvd/streams/MPEGAudioHeader.h"
#include "dvd/streams/mpeg/ProgramStreamParser.h"

namespace MPEGSystemStreamParser {

// ---------------------------------------------------------------------------------------------------
// VideoElementaryParser

std::unique_ptr<Base> VideoElementaryParser::Clone() {
    // This makes a plain VideoElementaryParser. A subclass that overrides handlers has to override
    // Clone too, or its clone falls back to the empty handlers.
    return std::make_unique<VideoElementaryParser>(*this);
}

// Runs once to look for a start code and once when one is found. It returns first unmoved because
// the scanner, not this method, takes the bytes.
const uint8_t* VideoElementaryParser::Step(const uint8_t* first, const uint8_t* /*last*/) {
    if (!IsStartCodePending()) {
        FindStartCode();
        return first;
    }
    // The new start code marks the end of the unit before it. That unit must be parsed before
    // currentUnit_ changes and CaptureFor clears the header: when B5 arrives after B3, the
    // sequence header is handled here. On the first start code the header is still empty and
    // Dispatch does nothing.
    Dispatch(currentUnit_);
    currentUnit_ = GetStartCodeId();
    // The unit is collected from its start code up to the next one.
    FindStartCodeInto(CaptureFor(currentUnit_));
    return first;
}

// Input ending in 00 00 01 B7 shows the order. Step parses the unit before it and makes B7
// current, the base flush completes the capture, and the last Dispatch reports the sequence end.
void VideoElementaryParser::Finish() {
    // A start code that ended the input (a sequence end code) opens its unit before the last dispatch.
    if (IsStartCodePending()) Step(nullptr, nullptr);
    StateMachineBase::Finish();
    // The last unit has no following start code to complete it, so it is parsed here.
    Dispatch(currentUnit_);
}

// Chooses which units are kept in memory. Slices (01 to AF) and other codes get no capture, so
// coded picture data is passed over without being buffered, and the header stays empty for the
// next Dispatch.
Base* VideoElementaryParser::CaptureFor(uint8_t startCodeId) {
    switch (startCodeId) {
    case 0x00:
    case 0xB2:
    case 0xB3:
    case 0xB5:
    case 0xB7:
    case 0xB8:
        ClearHeader();
        return HeaderCapture();
    default:
        return nullptr;
    }
}

void VideoElementaryParser::Dispatch(uint8_t startCodeId) {
    const std::vector<uint8_t>& h = GetHeader();
    // The collected bytes begin with the start code 00 00 01 and its id. Fewer than four means
    // that no unit was collected or that it was cut off.
    if (h.size() < 4) {
        ClearHeader();
        return;
    }
    // A unit with nothing after its start code gets an extractor over nothing.
    BitExtractor bits(h.data() + 4, h.data() + h.size());
    // The parse methods call their handler after their last read, so a truncated unit reports an
    // error and no half-filled structure. Parsing then goes on with the next unit.
    try {
        switch (startCodeId) {
        case 0x00:
            ParsePictureHeader(bits);
            break;
        case 0xB2:
            OnUserData(bits);
            break;
        case 0xB3:
            ParseSequenceHeader(bits);
            break;
        case 0xB5:
            // An extension without a single byte after its start code has no identifier to look
            // at; it is ignored without an error.
            if (h.size() < 5) break;
            // The extension identifier is the high half of the first byte: 0x14 gives 1, a
            // sequence extension. It is read from the buffer and not from bits, so the parse
            // methods begin by reading past the same 4 bits.
            switch (h[4] >> 4) {
            case 1:
                ParseSequenceExtension(bits);
                break;
            case 2:
                ParseSequenceDisplayExtension(bits);
                break;
            case 3:
                ParseQuantMatrixExtension(bits);
                break;
            case 4:
                ParseCopyrightExtension(bits);
                break;
            case 5:
                ParseSequenceScalableExtension(bits);
                break;
            case 7:
                ParsePictureDisplayExtension(bits);
                break;
            case 8:
                ParsePictureCodingExtension(bits);
                break;
            case 9:
                ParsePictureSpatialScalableExtension(bits);
                break;
            case 10:
                ParsePictureTemporalScalableExtension(bits);
                break;
            default:
                break;
            }
            break;
        case 0xB7:
            OnSequenceEndCode();
            break;
        case 0xB8:
            ParseGOPHeader(bits);
            break;
        default:
            break;
        }
    } catch (const BitExtractor::no_more_bits_error&) {
        Error(kBadStreamData);
    }
    // Reached after success and after a caught error alike, so old bytes cannot be parsed a second
    // time.
    ClearHeader();
}

// Needs 29 bits, so four bytes after the start code. 00 0F FF F8 gives temporal reference 0,
// coding type 1 and a delay of 0xFFFF. Anything that follows these fields is left unread.
void VideoElementaryParser::ParsePictureHeader(BitExtractor& bits) {
    PictureHeader header;
    header.temporalReference = bits.GetBits(10);
    header.pictureCodingType = bits.GetBits(3);
    header.vbvDelay = bits.GetBits(16);
    OnPictureHeader(header);
}

// Needs 62 bits, so eight bytes. The sizes share their middle byte: 2D 01 E0 gives 0x2D0 = 720 and
// 0x1E0 = 480. Quantiser matrices after the last flag are not read.
void VideoElementaryParser::ParseSequenceHeader(BitExtractor& bits) {
    SequenceHeader header;
    header.horizontalSizeValue = bits.GetBits(12);
    header.verticalSizeValue = bits.GetBits(12);
    header.aspectRatioInformation = bits.GetBits(4);
    header.frameRateCode = bits.GetBits(4);
    header.bitRateValue = bits.GetBits(18);
    // A marker bit. It is read past but not checked, as in the other parse methods.
    bits.GetBits(1);
    header.vbvBufferSizeValue = bits.GetBits(10);
    header.constrainedParametersFlag = bits.GetBits(1);
    OnSequenceHeader(header);
}

// The fields fill 48 bits, exactly six bytes, so a unit one byte short is reported as bad data.
void VideoElementaryParser::ParseSequenceExtension(BitExtractor& bits) {
    bits.GetBits(4);
    SequenceExtension extension;
    extension.profileAndLevelIndication = bits.GetBits(8);
    extension.progressiveSequence = bits.GetBits(1);
    extension.chromaFormat = bits.GetBits(2);
    // The size, bit rate and buffer extensions are the high bits above the sequence header's
    // values, and joining them is left to the receiver. A horizontal extension of 1 with a header
    // value of 16 means 4096 + 16 = 4112.
    extension.horizontalSizeExtension = bits.GetBits(2);
    extension.verticalSizeExtension = bits.GetBits(2);
    extension.bitRateExtension = bits.GetBits(12);
    bits.GetBits(1);
    extension.vbvBufferSizeExtension = bits.GetBits(8);
    extension.lowDelay = bits.GetBits(1);
    extension.frameRateExtensionN = bits.GetBits(2);
    extension.frameRateExtensionD = bits.GetBits(5);
    OnSequenceExtension(extension);
}

void VideoElementaryParser::ParseSequenceDisplayExtension(BitExtractor& bits) {
    bits.GetBits(4);
    SequenceDisplayExtension extension;
    extension.videoFormat = bits.GetBits(3);
    extension.colourDescription = bits.GetBits(1);
    // The three colour bytes are present only with the flag set. Reading them without it would
    // take the display sizes from the wrong bits. The unit is thus 37 or 61 bits long.
    if (extension.colourDescription == 1) {
        extension.colourPrimaries = bits.GetBits(8);
        extension.transferCharacteristics = bits.GetBits(8);
        extension.matrixCoefficients = bits.GetBits(8);
    }
    extension.displayHorizontalSize = bits.GetBits(14);
    bits.GetBits(1);
    extension.displayVerticalSize = bits.GetBits(14);
    // Read for its checks only: nothing receives it.
}

void VideoElementaryParser::ParseCopyrightExtension(BitExtractor& bits) {
    bits.GetBits(4);
    CopyrightExtension extension;
    extension.copyrightFlag = bits.GetBits(1);
    extension.copyrightIdentifier = bits.GetBits(8);
    extension.originalOrCopy = bits.GetBits(1);
    // Seven reserved bits and a marker bit, skipped together.
    bits.GetBits(8);
    extension.copyrightNumber1 = bits.GetBits(20);
    bits.GetBits(1);
    extension.copyrightNumber2 = bits.GetBits(22);
    bits.GetBits(1);
    extension.copyrightNumber3 = bits.GetBits(22);
    OnCopyrightExtension(extension);
}

// Reads just the part common to all modes; fields that depend on the scalable mode stay unread.
void VideoElementaryParser::ParseSequenceScalableExtension(BitExtractor& bits) {
    bits.GetBits(4);
    SequenceScalableExtension extension;
    extension.scalableMode = bits.GetBits(2);
    extension.layerId = bits.GetBits(4);
    OnSequenceScalableExtension(extension);
}

void VideoElementaryParser::ParsePictureDisplayExtension(BitExtractor& bits) {
    bits.GetBits(4);
    PictureDisplayExtension extension;
    // The header does not say how many offset pairs it holds, so pairs of 34 bits are taken while
    // they fit, up to three. A five-byte unit has 36 bits after the identifier: one pair is read
    // and the 2 bits left end the loop. A cut unit lowers the count, possibly to 0, and raises no
    // error.
    while (extension.count < 3 && bits.Available() > 33) {
        extension.frameCentreHorizontalOffset[extension.count] = bits.GetBits(16);
        bits.GetBits(1);
        extension.frameCentreVerticalOffset[extension.count] = bits.GetBits(16);
        bits.GetBits(1);
        ++extension.count;
    }
    OnPictureDisplayExtension(extension);
}

void VideoElementaryParser::ParsePictureCodingExtension(BitExtractor& bits) {
    bits.GetBits(4);
    PictureCodingExtension e;
    // The first index is the direction, forward then backward; the second is horizontal then
    // vertical. The bytes 8F FF F3 hold identifier 8, four codes of 15, precision 0 and picture
    // structure 3, a full frame.
    e.fCode[0][0] = uint8_t(bits.GetBits(4));
    e.fCode[0][1] = uint8_t(bits.GetBits(4));
    e.fCode[1][0] = uint8_t(bits.GetBits(4));
    e.fCode[1][1] = uint8_t(bits.GetBits(4));
    e.intraDcPrecision = uint8_t(bits.GetBits(2));
    e.pictureStructure = uint8_t(bits.GetBits(2));
    e.topFieldFirst = uint8_t(bits.GetBits(1));
    e.framePredFrameDct = uint8_t(bits.GetBits(1));
    e.concealmentMotionVectors = uint8_t(bits.GetBits(1));
    e.qScaleType = uint8_t(bits.GetBits(1));
    e.intraVlcFormat = uint8_t(bits.GetBits(1));
    e.alternateScan = uint8_t(bits.GetBits(1));
    e.repeatFirstField = uint8_t(bits.GetBits(1));
    e.chroma420Type = uint8_t(bits.GetBits(1));
    e.progressiveFrame = uint8_t(bits.GetBits(1));
    e.compositeDisplayFlag = uint8_t(bits.GetBits(1));
    // These 20 bits exist only when the flag is set. Without them the unit is 34 bits, five bytes
    // with 6 bits to spare, and reading on would throw for a valid header.
    if (e.compositeDisplayFlag == 1) {
        e.vAxis = uint8_t(bits.GetBits(1));
        e.fieldSequence = uint8_t(bits.GetBits(3));
        e.subCarrier = uint8_t(bits.GetBits(1));
        e.burstAmplitude = uint8_t(bits.GetBits(7));
        e.subCarrierPhase = uint8_t(bits.GetBits(8));
    }
    OnPictureCodingExtension(e);
}

// Needs 50 bits, so seven bytes. Both offsets are handed over as the raw 15-bit fields.
void VideoElementaryParser::ParsePictureSpatialScalableExtension(BitExtractor& bits) {
    bits.GetBits(4);
    PictureSpatialScalableExtension extension;
    extension.lowerLayerTemporalReference = bits.GetBits(10);
    bits.GetBits(1);
    extension.lowerLayerHorizontalOffset = bits.GetBits(15);
    bits.GetBits(1);
    extension.lowerLayerVerticalOffset = bits.GetBits(15);
    extension.spatialTemporalWeightCodeTableIndex = bits.GetBits(2);
    extension.lowerLayerProgressiveFrame = bits.GetBits(1);
    extension.lowerLayerDeinterlacedFieldSelect = bits.GetBits(1);
    OnPictureSpatialScalableExtension(extension);
}

// Needs 27 bits, so four bytes; the last 5 bits are padding.
void VideoElementaryParser::ParsePictureTemporalScalableExtension(BitExtractor& bits) {
    bits.GetBits(4);
    PictureTemporalScalableExtension extension;
    extension.referenceSelectCode = bits.GetBits(2);
    extension.forwardTemporalReference = bits.GetBits(10);
    bits.GetBits(1);
    extension.backwardTemporalReference = bits.GetBits(10);
    OnPictureTemporalScalableExtension(extension);
}

// The time code is broken up by a marker between minutes and seconds. The bytes 04 28 62 40 give 1
// hour, 2 minutes, 3 seconds, picture 4, a closed GOP and no broken link.
void VideoElementaryParser::ParseGOPHeader(BitExtractor& bits) {
    GOPHeader header;
    header.dropFrameFlag = bits.GetBits(1);
    header.timeCodeHours = bits.GetBits(5);
    header.timeCodeMinutes = bits.GetBits(6);
    bits.GetBits(1);
    header.timeCodeSeconds = bits.GetBits(6);
    header.timeCodePictures = bits.GetBits(6);
    header.closedGop = bits.GetBits(1);
    header.brokenLink = bits.GetBits(1);
    OnGOPHeader(header);
}

void VideoElementaryParser::ParseQuantMatrixExtension(BitExtractor& bits) {
    bits.GetBits(4);
}

// The default handlers ignore what they are given, so a subclass overrides just those it needs.
// The parse methods pass a reference to a local structure: a handler that wants to keep it must
// copy it.
void VideoElementaryParser::OnPictureHeader(const PictureHeader&) {}
void VideoElementaryParser::OnSequenceHeader(const SequenceHeader&) {}
void VideoElementaryParser::OnSequenceExtension(const SequenceExtension&) {}
void VideoElementaryParser::OnSequenceDisplayExtension(const SequenceDisplayExtension&) {}
void VideoElementaryParser::OnCopyrightExtension(const CopyrightExtension&) {}
void VideoElementaryParser::OnSequenceScalableExtension(const SequenceScalableExtension&) {}
void VideoElementaryParser::OnPictureDisplayExtension(const PictureDisplayExtension&) {}
void VideoElementaryParser::OnPictureCodingExtension(const PictureCodingExtension&) {}
void VideoElementaryParser::OnPictureSpatialScalableExtension(const PictureSpatialScalableExtension&) {}
void VideoElementaryParser::OnPictureTemporalScalableExtension(const PictureTemporalScalableExtension&) {}
void VideoElementaryParser::OnGOPHeader(const GOPHeader&) {}
// The extractor stands just after the start code and reads the header buffer, which is cleared
// after the call, so it must not be kept. An override that reads too far throws
// no_more_bits_error, which Dispatch catches and reports.
void VideoElementaryParser::OnUserData(BitExtractor&) {}

// An override that does not call this version also stops OnSequenceEnd from being called.
void VideoElementaryParser::OnSequenceEndCode() {
    OnSequenceEnd();
}

void VideoElementaryParser::OnSequenceEnd() {}

// ---------------------------------------------------------------------------------------------------
// AudioElementaryParser

std::unique_ptr<Base> AudioElementaryParser::Clone() {
    return std::make_unique<AudioElementaryParser>(*this);
}

// Nothing is flushed: a frame header cut off by the end of the input gives no frame and no error.
void AudioElementaryParser::Finish() {}

// Called when the header has been decoded and before the frame's remaining bytes have been passed
// over.
void AudioElementaryParser::OnFrame(const AudioFrame&) {}

// Works in two rounds. One finds a 0xFF byte and asks for four bytes; the next, with
// headerPending_ set, decodes them, then skips to the end of the frame or goes back to searching.
const uint8_t* AudioElementaryParser::Step(const uint8_t* first, const uint8_t* last) {
    if (headerPending_) {
        headerPending_ = false;
        const std::vector<uint8_t>& h = GetHeader();
        try {
            // Starts after the 0xFF that is already known. The test for empty keeps the start
            // pointer from passing the end of the buffer.
            BitExtractor bits(h.data() + (h.empty() ? 0 : 1), h.data() + h.size());
            // The high half of the second byte completes the 12-bit sync. The remaining fields
            // then use up the other 20 bits exactly. FF FD A4 gives id 1, layer code 2, protection
            // bit 1, bit rate index 10 and sampling code 1.
            if (h.size() == 4 && bits.GetBits(4) == 0xF) {
                AudioFrame frame;
                frame.id = uint8_t(bits.GetBits(1));
                frame.layer = uint8_t(bits.GetBits(2));
                frame.protectionBit = uint8_t(bits.GetBits(1));
                frame.bitrateIndex = uint8_t(bits.GetBits(4));
                frame.samplingFrequency = uint8_t(bits.GetBits(2));
                frame.paddingBit = uint8_t(bits.GetBits(1));
                frame.privateBit = uint8_t(bits.GetBits(1));
                frame.mode = uint8_t(bits.GetBits(2));
                frame.modeExtension = uint8_t(bits.GetBits(2));
                frame.copyright = uint8_t(bits.GetBits(1));
                frame.originalCopy = uint8_t(bits.GetBits(1));
                frame.emphasis = uint8_t(bits.GetBits(2));
                frame.bitRate = MPEGAudioBitRate(frame.layer, frame.bitrateIndex);
                frame.sampleRate = MPEGAudioSampleRate(frame.samplingFrequency);
                // Mode 3 is single channel; stereo, joint stereo and dual channel all carry two.
                frame.channelCount = frame.mode == 3 ? 1 : 2;
                // The fields have been copied into frame by now. bits and h refer to the cleared
                // buffer and must not be read after this.
                ClearHeader();
                // A reserved layer, free format, index 15 or a reserved sampling frequency: the frame
                // length cannot be known, so the rest of the stream is not looked at.
                if (frame.layer == 0 || frame.bitRate == 0 || frame.sampleRate == 0) {
                    SkipAll();
                    return first;
                }
                frame.frameLength =
                    MPEGAudioFrameLength(frame.layer, frame.bitRate, frame.sampleRate, frame.paddingBit);
                // The position is already past the four header bytes. For a header at 1000 it is
                // 1004, and the frame is reported at 1000.
                frame.framePosition = GetPosition() - 4;
                // The header counts towards the frame length, so a frame of 576 bytes has 572
                // left. The next call then stands where the following header should begin.
                Skip(int64_t(frame.frameLength) - 4);
                OnFrame(frame);
                return first;
            }
        } catch (const BitExtractor::no_more_bits_error&) {
            Error(kBadStreamData);
        }
        // A false sync (or a cut header): its bytes are gone; look on from here.
        ClearHeader();
    }
    // The 0xFF has not been taken yet, so it becomes the first of the four captured bytes. An
    // empty range goes to the scan, as there is no byte to look at.
    if (first < last && *first == 0xFF) {
        ClearHeader();
        headerPending_ = true;
        Capture(HeaderCapture(), 4);
    } else {
        ScanForByte(0xFF);
    }
    return first;
}

} // namespace MPEGSystemStreamParser
