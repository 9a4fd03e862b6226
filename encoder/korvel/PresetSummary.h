// The framework's summary generator laid out as page summary categories: one category per preset
// component, with one line per property, added after the lines the page set itself.
#pragma once

#include <cstddef>
#include <string>

#include "outside/encoder-framework/SummaryGenerator.h"

namespace Tondrel {
class CPort;
}

namespace korvel {

class CDVDConfigManager;
class CSummary;

class CPresetSummary final : public Tondrel::CSummaryGenerator {
public:
    // The manager outlives the generator.
    explicit CPresetSummary(CDVDConfigManager& manager) : manager_(manager) {}

    // Gives the manager the preset's audio codec object and then its video one (null when the
    // preset lacks them), then reads the preset from the stream's position (rewound after) and
    // fills the target. The read's error when the stream holds no preset; the target is then left
    // as it was.
    Tondrel::VResult Summarize(Tondrel::CPort& stream, CSummary* target);

protected:
    // Texts arrive as UTF-8 and go into the target in the process's code page ("x" for
    // characters it lacks).
    void OnHeading(const std::string& heading) override;
    void OnNameAndValue(const std::string& name, const std::string& value) override;

private:
    CDVDConfigManager& manager_;
    CSummary* target_ = nullptr;
    size_t category_ = 0;
};

} // namespace korvel
