// Build phase texts, volume planning messages and the DVD formatter's preferences path.
#include "dvd/vocabulary/BuildStatusMessages.h"

#include <string>

#include "dvd/tree/diagnostics/KV_X.h"

// clang-format off
namespace BuildStatusMessages {
const TesmarMessage kVolumePlanningMessages[9] = {
    {-31200, kDomainDVD, "EditOnDisc -- disc in inconsistant state."},
    {-31201, kDomainDVD, "EditOnDisc -- Cannot edit this disc."},
    {-31202, kDomainDVD, "EditOnDisc -- This disc must be defragmented."},
    {-31203, kDomainDVD, "DualLayer -- This disc requires a layer break."},
    {-31204, kDomainDVD, "EditOnDisc -- Cannot edit a dual layer disc."},
    {-31205, kDomainDVD, "EditOnDisc -- VMG does not fit on layer 1."},
    {-31230, kDomainDVD, "TitlePlan -- title not found."},
    {-31231, kDomainDVD, "TitlePlan -- pgc not found."},
    {-31232, kDomainDVD, "TitlePlan -- title number not assigned."},
};

const char* const kBuildPhaseTexts[kBuildPhaseCount] = {
    "Please specify a project...",
    "Ready. Push START to continue.",
    "Reading Authoring Script...",
    "Initializing Format Server...",
    "Verifying Authoring Script...",
    "Analysing Authoring Script...",
    "Planning project...",
    "Planning project: BLOCKS",
    "Planning project: VOB",
    "Planning project: VIDEO",
    "Planning project: VOBU",
    "Planning project: AUDIO/SPU",
    "Planning project: INTERLEAVING",
    "Planning project: MULTIPLEXING",
    "Planning project: Audio Zone",
    "Building navigation information...",
    "Verifying navigation information...",
    "Writing DVD data...",
    "Project completed.",
    "Build terminated in error.",
};

TesmarMessage BuildPhaseMessage(int32_t phase) {
    if (phase < 0 || phase >= kBuildPhaseCount)
        throw KV_X(kDomainDVD, -19024, "Internal Software Error");
    return TesmarMessage(-800 - phase, kDomainHighLevel, kBuildPhaseTexts[phase]);
}

const std::string kFormatterPreferencesPath("Tesmar Preferences\\DVD Format Server Preferences");
} // namespace BuildStatusMessages
// clang-format on
