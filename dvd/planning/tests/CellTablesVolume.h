// Test fixture data: a project with one title set, and a least-form volume tree whose title domain is
// filled by hand with blocks, VOBs, cells and VOBUs and a program chain playing them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/NavNodes.h"
#include "dvd/build/VobNodes.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/ifo/tests/CompilerProject.h"

namespace celltables {

// Title set V1 with title t1 (`angles` angles) and the title chain Pa (2 pre-commands; entry points e1
// with a cell command, e2 without), and the manager menu chain Pm (no command).
inline std::string ProjectText(uint32_t angles) {
    const auto go = [](const char* name, int line) {
        return std::string(name) +
               " = { command = 99ULL; isCompiled = false; components = { commandType = 1; "
               "specificCommand = 1; commandNum = " +
               std::to_string(line) + " } }";
    };
    return "DR = { PGC = [\n"
           "  Pa = { domain = \"VTS\"; entryType = true; vtsIDReference = \"V1\"; ttIDReference = \"t1\";\n"
           "    UseGlobalPalette = false;\n"
           "    srpIDReference = \"s1\"; PreCommand = [ " +
           go("a1", 3) + ", " + go("a2", 4) +
           " ];\n"
           "    entryPoint = [ e1 = { isPTT = true; bPointType = \"PGENTRY\"; CellCommand = [ " +
           go("x1", 5) +
           " ] },\n"
           "      e2 = { isPTT = true; bPointType = \"PGENTRY\" } ] },\n"
           "  Pm = { domain = \"VMGM\"; srpIDReference = \"g1\" } ];\n"
           " VMG = { VMGM_LU = [ Lg = { LCD = 25966; LU_PGCI_SRP = [ g1 = { bpIDReference = \"Pm\" } ] } ] "
           "};\n"
           " VTS = [ V0 = { VTSTT = [ t0 = { } ] },\n"
           "   V1 = { VTSTT = [ t1 = { AGL_Ns = " +
           std::to_string(angles) +
           " } ];\n"
           "     VTS_PGCI_SRP = [ s1 = { bpIDReference = \"Pa\" } ] } ] }";
}

// One VOBU of a cell: start sector, sectors, interleaved-unit number and duration (27 MHz ticks).
struct Vobu {
    uint32_t sector;
    uint32_t size;
    uint16_t unit;
    int64_t duration;
};

// The project and its volume; title set V1's title domain holds blocks appended with AddBlock (all
// before the first VOB is filled: appending moves the blocks).
struct Volume {
    explicit Volume(uint32_t angles = 1) : project(ProjectText(angles)) {
        titleSet = &project.volume.AppendTitleSet("V1");
    }

    DomainContent& Titles() { return titleSet->Title(); }
    CBlockNode& AddBlock(int32_t kind) {
        CBlockNode& block = Titles().vobs.AppendBlock();
        block.BlockType = kind;
        return block;
    }
    // A VOB of the block with the ID and cells of the VOBUs given (a cell of no VOBU has none).
    static CVNode& AddVOB(CBlockNode& block, uint32_t id, const std::vector<std::vector<Vobu>>& cells) {
        CVNode& vob = block.AppendVNode();
        vob.SetVOBID(id);
        uint8_t cellId = 1;
        for (const std::vector<Vobu>& vobus : cells) {
            CCellNode& cell = vob.AppendCell();
            cell.ID = cellId++;
            for (const Vobu& v : vobus) {
                CVobuNode& vobu = cell.AppendVOBU();
                vobu.LBNumber = v.sector;
                vobu.PackCount = v.size;
                vobu.ILVUNum = v.unit;
                vobu.PlayTime = v.duration;
                cell.PlayTime += v.duration;
            }
        }
        return vob;
    }
    // The title chain Pa of the title domain.
    CPGCNode& Chain() {
        if (chain == nullptr) {
            chain = &Titles().nav.AppendPGCToFirstLU();
            chain->Ref = "Pa";
            chain->TitleNum = 1;
        }
        return *chain;
    }
    // A program of the chain playing the cells (VOB number across the blocks, cell number), from 1.
    CPGNode& AddProgram(const std::vector<std::pair<uint16_t, uint8_t>>& cells) {
        CPGNode& program = Chain().AppendPG();
        for (const auto& [vob, cell] : cells) {
            CellRef& ref = program.AppendCell();
            ref.VobID = vob;
            ref.CellID = cell;
        }
        return program;
    }

    compilerproject::Project project;
    CVTSNode* titleSet = nullptr;
    CPGCNode* chain = nullptr;
};

} // namespace celltables
