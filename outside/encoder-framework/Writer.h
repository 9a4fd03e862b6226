// The framework's writer of one output: it holds the codec objects of the output and, after the
// last pass, muxes the files they wrote into the output file with libavformat.
#pragma once

#include <cstdint>
#include <string>

#include "outside/encoder-framework/CodecInfo.h"
#include "outside/encoder-framework/UnknownImpl.h"
#include "outside/encoder-framework/WriterObjects.h"

namespace Tondrel {

class CInputProps;

// The file a codec object names through its output-path getter (wide Windows path); "" when it
// names none.
std::u16string CodecOutputFile(IVCodecInfo* codec);

class CMuxWriter final : public VUnknownImpl<IVWriter, &kIID_IVWriter> {
public:
    // Holds one reference to each codec given (either may be null). output is the wide Windows
    // path of the muxed file; profile describes the format profile the writer hands out.
    CMuxWriter(int32_t mode, std::u16string output, IVCodecInfo* video, IVCodecInfo* audio,
               WriterProfileInfo profile = {});

    VResult GetCodec(uint32_t mediaType, IVCodecInfo** codec) override;
    VResult GetMode(int32_t* mode) override;
    VResult GetOutputPath(char16_t* buffer, uint32_t* length) override;
    // The extension of the output file's name; without one "wmv" for the "Windows Media" profile,
    // else "mpg".
    VResult GetFileExtension(uint32_t spare, char16_t* buffer, uint32_t* length) override;
    VResult Reserved7(void*) override { return kVNotSupported; }
    VResult Reserved8(void*) override { return kVNotSupported; }
    VResult Reserved9(void*) override { return kVNotSupported; }
    VResult Reserved10(void*) override { return kVNotSupported; }
    VResult Reserved11(void*) override { return kVNotSupported; }
    VResult Reserved12(void*) override { return kVNotSupported; }
    VResult GetMetadata(IVUnknown** metadata) override;
    VResult GetProfile(IVUnknown** profile) override;

    // Reads the stream of every codec's own file (each names its format; audio is not read)
    // and muxes them into the output, in the container its profile names ("MPEG1" and "MPEG2" an
    // MPEG program stream, "MPEG1-VCD", "MPEG2-SVCD" and "MPEG2-DVD" the disc formats' program
    // streams, "Windows Media" ASF) or else its name asks for, ordered by decode time;
    // empty files hold no stream. The codecs' files stay. "" on success, else what failed; a failed
    // output file is removed. *made tells whether an output file was written (not when every
    // codec's file was empty).
    std::string Mux(const CInputProps& audio, bool* made);

private:
    ~CMuxWriter() override;

    int32_t mode_;
    std::u16string output_;
    IVCodecInfo* video_;
    IVCodecInfo* audio_;
    WriterProfileInfo profileInfo_;
    IVWriterProfile* profile_ = nullptr;   // made on first request
    IVWriterMetadata* metadata_ = nullptr; // made on first request
};

} // namespace Tondrel
