// Test fixture data: a project whose program chains carry one navigation command to compile, its title
// sets numbered by a build volume, and helpers that compile that command.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/ifo/CommandCompiler.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/vocabulary/ProgramChainKeys.h"

namespace compilerproject {

// Title sets V0 (title t0) and V1 (titles t1, t2): disc titles 1, 2, 3. V1's title search pointers s1, s2,
// s3 point at Pa (entry of t1), Pb (entry of t2) and Pc (t2); Px names a title no set has. Pa's entry
// points: e1 (program entry, chapter), e2 (jump point), e3 (program entry, chapter); Pb's f1, f2 are
// chapters. V1's menu unit "en" holds m1, m2 (both Pm). The manager's units: "fr" (h1) and "en" (g1 Pw,
// g2 Pv). Pz is a manager menu chain whose search pointer is in no unit. The project's register bit
// fields: Lives (register 3, bits 4 up, at most 10) and Flat (register 5, bit 2, at most 0).
// `chain` receives `command` (the tree text of one "cmd" element) as its only pre-command.
inline std::string ProjectText(const std::string& chain, const std::string& command) {
    const auto pre = [&](const char* name) {
        return chain == name ? std::string(" PreCommand = [ ") + command + " ];" : std::string();
    };
    return "DR = { cmdEditor = { GPRMBitFields = [ Lives = { GPRM = 3; BitOffset = 4; MaxValue = 10 },\n"
           "  Flat = { GPRM = 5; BitOffset = 2; MaxValue = 0 } ] };\n"
           " PGC = [\n"
           "  Pa = { domain = \"VTS\"; entryType = true; vtsIDReference = \"V1\"; ttIDReference = \"t1\";\n"
           "    srpIDReference = \"s1\"; entryPoint = [ e1 = { isPTT = true; bPointType = \"PGENTRY\" },\n"
           "    e2 = { bPointType = \"JUMPPT\" }, e3 = { isPTT = true; bPointType = \"PGENTRY\" } ];" +
           pre("Pa") +
           " },\n"
           "  Pb = { domain = \"VTS\"; entryType = true; vtsIDReference = \"V1\"; ttIDReference = \"t2\";\n"
           "    srpIDReference = \"s2\"; entryPoint = [ f1 = { isPTT = true }, f2 = { isPTT = true } ];" +
           pre("Pb") +
           " },\n"
           "  Pc = { domain = \"VTS\"; vtsIDReference = \"V1\"; ttIDReference = \"t2\"; srpIDReference = "
           "\"s3\";" +
           pre("Pc") +
           " },\n"
           "  Px = { domain = \"VTS\"; vtsIDReference = \"V1\"; ttIDReference = \"none\"; srpIDReference = "
           "\"s9\";" +
           pre("Px") +
           " },\n"
           "  Pm = { domain = \"VTSM\"; vtsIDReference = \"V1\"; srpIDReference = \"m2\";" +
           pre("Pm") +
           " },\n"
           "  Pv = { domain = \"VMGM\"; srpIDReference = \"g2\";" +
           pre("Pv") +
           " },\n"
           "  Pw = { domain = \"VMGM\"; srpIDReference = \"g1\";" +
           pre("Pw") +
           " },\n"
           "  Pz = { domain = \"VMGM\"; srpIDReference = \"zz\";" +
           pre("Pz") +
           " } ];\n"
           " VMG = { VMGM_LU = [ Lf = { LCD = 26226; LU_PGCI_SRP = [ h1 = { bpIDReference = \"Pv\" } ] },\n"
           "   Lg = { LCD = 25966; LU_PGCI_SRP = [ g1 = { bpIDReference = \"Pw\" }, g2 = { bpIDReference = "
           "\"Pv\" } ] "
           "} ] };\n"
           " VTS = [ V0 = { VTSTT = [ t0 = { } ] },\n"
           "   V1 = { VTSTT = [ t1 = { }, t2 = { } ];\n"
           "     VTS_PGCI_SRP = [ s1 = { bpIDReference = \"Pa\" }, s2 = { bpIDReference = \"Pb\" },\n"
           "       s3 = { bpIDReference = \"Pc\" } ];\n"
           "     VTSM = { VTSM_LU = [ L1 = { LCD = 25966; LU_PGCI_SRP = [ m1 = { bpIDReference = \"Pm\" },\n"
           "       m2 = { bpIDReference = \"Pm\" } ] } ] } } ] }";
}

// A "cmd" element: a command word that is not the compiled one and the components given as tree text.
inline std::string CommandText(const std::string& components) {
    return "c = { command = 99ULL; isCompiled = false; components = { " + components + " } }";
}

// The command's `isCompiled` (the editor has no reader of its own).
inline bool IsCompiled(const CommandEditor& command) {
    return StdFieldEditor<bool>(command, DravelCore::CommandKeys::isCompiled).Get();
}

// The project of ProjectText, bound as an opened project is, with a volume whose layout numbers
// V0 1 and V1 2.
struct Project {
    NodePtr tree;
    DREditor root;
    CVolumeNode volume;

    explicit Project(const std::string& text)
        : tree((roottest::EnsurePrototypes(), roottest::ParseTree(text))),
          root(tree->AsMultiNode(), AVUndoAccessor()), volume(root) {
        root.BindSchema(10);
        volume.Layout().GetOrCreate("V0").SetNumber(1);
        volume.Layout().GetOrCreate("V1").SetNumber(2);
    }
    Project(const std::string& chain, const std::string& components)
        : Project(ProjectText(chain, CommandText(components))) {}

    PGCEditor Chain(const std::string& name) { return root.GetPGCByName(name); }
    // The first pre-command of the chain.
    CommandEditor Command(const std::string& chain) { return Chain(chain).GetPreCommandArray().GetAt(0); }

    // Compiles the chain's first pre-command; its word.
    uint64_t Compile(const std::string& chain) {
        CommandEditor command = Command(chain);
        CommandCompiler compiler(volume, command, Chain(chain));
        compiler.Compile();
        return command.GetCommand();
    }
};

// The text of the runtime error the call throws, or "no error".
inline std::string ThrownText(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

} // namespace compilerproject
