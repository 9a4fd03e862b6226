// Font-unit scales, character metrics, kerning and tab placement.
#include "title/document/rendering/CharacterMetrics.h"

#include <cmath>
#include <cstddef>

#include "title/document/model/FontEngineCalls.h"
#include "title/document/model/Fonts.h"
#include "title/document/model/Module.h"

namespace restrel {

namespace {

double FontUnits(const LayoutRecord& layout) {
    const LayoutState* state = layout.state.get();
    return state ? double(state->fontAscent) + double(state->fontDescent) + 1.0 : 1.0;
}

// Where a run starts under a stop of the given kind; any other kind leaves it where it was.
double Aligned(int32_t kind, double position, const TabRun& run) {
    switch (kind) {
    case 0:
        return position;
    case 1:
        return position - run.width / 2.0;
    case 2:
        return position - run.width;
    case 3:
        return position - run.widthToDecimal;
    default:
        return run.start;
    }
}

} // namespace

FontUnitScales GetFontUnitScales(const LayoutRecord& layout, const TextDescriptionRecord& td) {
    const double h = FontUnits(layout);
    return {layout.pSCREENAR * td.txWidth / h, td.txHeight / h};
}

double GetAscentShare(const LayoutRecord& layout, const TextDescriptionRecord& td) {
    const double ascent = layout.state ? double(layout.state->fontAscent) : 0.0;
    return td.txHeight * ascent / FontUnits(layout);
}

bool GetCharacterMetrics(LayoutRecord& layout, uint16_t code, CharacterMetrics& out) {
    out = CharacterMetrics{};
    if (code == 9) {
        out.bottom = -1;
        return true;
    }
    if (!layout.state || !layout.state->openFont || !EngineCalls().getCharMetrics) return false;
    uint8_t record[12] = {};
    if (!EngineCalls().getCharMetrics(layout.state->openFont, code, record)) return false;
    auto field = [&record](size_t at) { return int16_t(uint16_t(record[at] | record[at + 1] << 8)); };
    out = {field(0), field(2), field(4), field(6), field(8), field(10)};
    return true;
}

PairKerningReader::PairKerningReader(LayoutRecord& layout, bool vertical)
    : layout_(layout), vertical_(vertical),
      on_(WithModuleMutex([] { return Module().settings && Module().settings->pairKerning != 0; })) {}

double PairKerningReader::operator()(const TextCharacter& first, const TextCharacter& second) {
    if (!on_ || first.logoReference != 0 || second.logoReference != 0) return 0.0;
    if (first.textDescription != second.textDescription) return 0.0;
    if (!open_ || open_->id != first.textDescription) {
        open_ = nullptr;
        const TextDescriptionRecord* td = layout_.tables.textDescriptions.Find(first.textDescription);
        if (!td || !OpenLayoutFont(layout_, td, vertical_)) return 0.0;
        open_ = td;
        scale_ = GetFontUnitScales(layout_, *td).x;
    }
    if (!EngineCalls().getKerning) return 0.0;
    return double(EngineCalls().getKerning(layout_.state->openFont, first.code, second.code)) * scale_;
}

double GetKerning(LayoutRecord& layout, bool vertical, const TextCharacter& first,
                  const TextCharacter& second) {
    return PairKerningReader(layout, vertical)(first, second);
}

double GetKerningAt(LayoutRecord& layout, const TE_RECORD& line, size_t index) {
    if (index + 1 >= line.characters.size()) return 0.0;
    return GetKerning(layout, line.verticalText != 0, line.characters[index], line.characters[index + 1]);
}

uint32_t CountLeadingTabs(const TE_RECORD& line) {
    uint32_t count = 0;
    while (count < line.characters.size() && line.characters[count].code == 9) ++count;
    return count;
}

void PlaceTabbedRuns(const std::vector<TabStop>& stops, std::vector<TabRun>& runs, double start, double limit,
                     const TabDefaults& defaults) {
    double cur = start;
    size_t i = 0;
    size_t nextStop = 0;
    // A spacing of 0 or less (or not a number) gives no implicit stops: such runs start where they are.
    const bool implicitStops = defaults.implicitSpacing > 0.0 && std::isfinite(defaults.implicitSpacing);
    for (; i < runs.size() && cur < limit; ++i) {
        TabRun& run = runs[i];
        // A stop places one run: a run of no width (a leading tab) would otherwise leave the next one on
        // the same stop and the tab would move nothing.
        const TabStop* stop = nullptr;
        for (; nextStop < stops.size() && !stop; ++nextStop)
            if (!(stops[nextStop].tabPos < cur)) stop = &stops[nextStop];
        if (stop) {
            run.start = Aligned(stop->tabJust, stop->tabPos, run);
        } else if (implicitStops) {
            const double first = defaults.firstImplicit, spacing = defaults.implicitSpacing;
            const double position =
                cur < first ? first : first + (std::floor((cur - first) / spacing) + 1.0) * spacing;
            run.start = Aligned(defaults.implicitType, position, run);
        } else {
            run.start = cur;
        }
        if ((stop || implicitStops) && defaults.minimumGapOn)
            run.start = std::max(run.start, cur + defaults.minimumGap);
        cur = run.start + run.width;
    }
    for (; i < runs.size(); ++i) runs[i].start = limit;
}

} // namespace restrel
