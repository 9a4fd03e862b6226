// The codec's built-in English texts as a string table, for tests that build a settings tree.
#pragma once

#include "encoder/gildane/codec/CodecTexts.h"
#include "outside/encoder-framework/Services.h"

namespace gildane::testing_services {

class DefaultStrings final : public Tondrel::IVStringTable {
public:
    uint32_t Count() override { return kDefaultTextCount; }
    const char* GetString(uint32_t id) override { return id < kDefaultTextCount ? DefaultTexts()[id] : ""; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
};

} // namespace gildane::testing_services
