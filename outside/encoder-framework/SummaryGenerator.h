// Preset summaries: a heading per component and a name-and-value line per property, through
// callbacks that callers override to lay the summary out their own way.
#pragma once

#include <string>

#include "outside/encoder-framework/Presets.h"

namespace Tondrel {

class CSummaryGenerator {
public:
    virtual ~CSummaryGenerator() = default;

    // Calls OnHeading for each component and OnNameAndValue for each of its properties, in the
    // preset's order. Values are given as text: integers in decimal, reals with up to six
    // significant digits, texts as they are, bytes as upper-case hexadecimal pairs.
    VResult SummarizePreset(const Preset& preset);

    // What the default callbacks wrote: "[heading]" lines and "name: value" lines, each ended by
    // "\r\n".
    const std::string& Summary() const { return summary_; }

protected:
    virtual void OnHeading(const std::string& heading);
    virtual void OnNameAndValue(const std::string& name, const std::string& value);

private:
    std::string summary_;
};

// The text a summary gives for a value.
std::string PresetValueText(const PresetValue& value);

} // namespace Tondrel
