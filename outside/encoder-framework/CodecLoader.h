// The framework's codec loader: each "*.jyx" module of the host's codecs folder that carries a
// codec property list is loaded and its entry called for a codec iterator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "outside/encoder-framework/Codecs.h"
#include "outside/win32/PropertyList.h"

namespace Tondrel {

// The property list's parser, shared with the other hosts' loaders.
using win32::FindProperty;
using win32::ParsePropertyList;
using win32::PluginProperty;

struct LoadedCodec {
    std::string fileName;
    std::string name; // the 'name' property's counted text
    void* module = nullptr;
    IVCodecIterator* iterator = nullptr; // one reference, the loader's
};

struct SkippedCodec {
    std::string fileName;
    std::string reason;
};

class CCodecLoader {
public:
    // Holds a reference to services (and to registry when not null) while it lives.
    CCodecLoader(IVServicesManager* services, IVUnknown* registry);
    ~CCodecLoader();
    CCodecLoader(const CCodecLoader&) = delete;
    CCodecLoader& operator=(const CCodecLoader&) = delete;

    // Reads the codecs folder from Host Service slot 5 and loads its "*.jyx" modules in name order
    // (letter case of the extension ignored). A module without a readable property list of kind
    // 'vCdc', without its 'wx86' entry, or whose entry fails, is freed and listed as skipped, and so is
    // a file whose name has a letter the ANSI code page lacks (modules load by code-page names).
    // kVErrNoCodecsFolder when the host gives no folder text, kVErrNotFound when the folder is
    // missing; 0 otherwise, also when no codec was found.
    VResult LoadAll();
    const std::vector<LoadedCodec>& Codecs() const { return codecs_; }
    const std::vector<SkippedCodec>& Skipped() const { return skipped_; }

private:
    IVServicesManager* services_;
    IVUnknown* registry_;
    std::vector<LoadedCodec> codecs_;
    std::vector<SkippedCodec> skipped_;
};

} // namespace Tondrel
