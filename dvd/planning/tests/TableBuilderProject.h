// Helpers of the manager builder's tests: the project of a root body with a volume over it, language units
// of planned chains without cells, written bytes and the texts of raised errors.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/build/NavNodes.h"
#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/ifo/BSPMolecule.h"
#include "dvd/planning/tests/TableProject.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace tablebuild {

// The project "DR = { <body> }" bound as an opened project, with a volume over it.
struct Project : tableproject::Project {
    explicit Project(const std::string& body) : tableproject::Project("DR = { " + body + " }") {}
};

// Appends a language unit to the navigation of the content with one chain node (no program) per name.
inline CLUNode& AddUnit(DomainContent& content, const std::vector<std::string>& chains) {
    CLUNode& unit = content.nav.AppendLU();
    for (const std::string& name : chains) unit.AppendPGC().Ref = name;
    return unit;
}

// The bytes the record writes (without laying it out first).
inline std::vector<uint8_t> Written(BSPMolecule& record) {
    std::ostringstream out;
    record.Write(out, false);
    const std::string text = out.str();
    return std::vector<uint8_t>(text.begin(), text.end());
}

// "DVer <code> <text>" of the engine error the call raises ("other" for another domain), "runtime <text>"
// for a standard runtime error, or "no error".
template <class Call> std::string ErrorOf(Call&& call) {
    try {
        call();
    } catch (const KV_X& error) {
        return std::string(error.GetDomain() == FourCharCode("DVer") ? "DVer " : "other ") +
               std::to_string(error.GetError()) + " " + error.what();
    } catch (const std::runtime_error& error) {
        return std::string("runtime ") + error.what();
    }
    return "no error";
}

} // namespace tablebuild
