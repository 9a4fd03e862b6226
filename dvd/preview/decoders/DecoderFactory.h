// Decoder factories: each makes one kind of source decoder. The engine keeps one ordered list of them,
// built at start-up, and a preview decoder set takes the first decoder of the list that opens a source.
#pragma once

#include "dvd/transcode/dshow/AVDecoderAPI.h"

#include <memory>
#include <vector>

class DecoderFactory {
public:
    virtual ~DecoderFactory() = default;
    // Makes the factory's toolkit usable; false when it cannot be used.
    virtual bool Initialize();
    virtual void Terminate();
    // The application instance the decoders register their preview window classes under.
    virtual void SetInstance(void* instance);
    // A new decoder in `decoder` (empty when none can be made); answers `decoder`.
    virtual std::unique_ptr<AVDecoderAPI>& CreateDecoder(std::unique_ptr<AVDecoderAPI>& decoder);

protected:
    void* instance_ = nullptr;
};

// Makes DirectShow decoders.
class DSDecoderFactory : public DecoderFactory {
public:
    bool Initialize() override;
    void Terminate() override;
    std::unique_ptr<AVDecoderAPI>& CreateDecoder(std::unique_ptr<AVDecoderAPI>& decoder) override;
};

// Makes QuickTime decoders; starts QuickTime, which counts as usable only with its BMP graphics
// exporter, and stops it again.
class QTDecoderFactory : public DecoderFactory {
public:
    bool Initialize() override;
    void Terminate() override;
    std::unique_ptr<AVDecoderAPI>& CreateDecoder(std::unique_ptr<AVDecoderAPI>& decoder) override;
};

// The engine's list: [QuickTime when usable, DirectShow].
void BuildDecoderFactories();
// Gives every factory the instance handle and keeps a copy for the still-image decoder.
void SetDecoderInstance(void* instance);
// Terminates every factory in list order and empties the list.
void DestroyDecoderFactories();
// Appends a factory, taking ownership.
void AddDecoderFactory(std::unique_ptr<DecoderFactory> factory);
// The list in order, and the last instance handle given to SetDecoderInstance.
const std::vector<std::unique_ptr<DecoderFactory>>& DecoderFactories();
void* DecoderInstance();
