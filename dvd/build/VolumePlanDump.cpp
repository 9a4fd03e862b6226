// The volume plan dump: labels, indents and value forms of every node of the volume tree.
#include "dvd/build/VolumePlanDump.h"

#include <cstddef>
#include <cstdint>
#include <iomanip>
#include <ostream>
#include <string>

#include "dvd/build/BlockLists.h"
#include "dvd/build/NavNodes.h"
#include "dvd/build/VobNodes.h"
#include "dvd/build/VolumeTree.h"

namespace {

// Indents, as pieces of two, four, six and eight blanks.
constexpr const char* kDumpIndent2 = "  ";
constexpr const char* kDumpIndent4 = "    ";
constexpr const char* kDumpIndent6 = "      ";
constexpr const char* kDumpIndent8 = "        ";

// The search indexes before which a VOBU's list starts a new line: lines of 1, 4, 15, 1, 1, 15, 4 and 1.
constexpr std::size_t kSearchLineStarts[] = {1, 5, 20, 21, 22, 37, 41};

// A 27 MHz time in 90 kHz units as an unsigned 32-bit decimal; the stream keeps precision 20 after it.
void PutTime(std::ostream& out, int64_t time) {
    out.precision(20);
    out << static_cast<uint32_t>(time / 300);
}

// A byte as the one character of that code.
void PutChar(std::ostream& out, uint8_t value) {
    out.put(static_cast<char>(value));
}

void PutBool(std::ostream& out, bool value) {
    out << (value ? "1" : "0");
}

void DumpProtection(std::ostream& out, const CDomainNode& node) {
    out << kDumpIndent2 << "Copyrighted:  ";
    PutBool(out, node.Copyrighted);
    out << "\n" << kDumpIndent2 << "IsCSSEnabled: ";
    PutBool(out, node.IsCSSEnabled);
    out << "\n" << kDumpIndent2 << "CGMS:         ";
    PutChar(out, node.CGMS);
    out << "\n" << kDumpIndent2 << "APS:          ";
    PutChar(out, node.APS);
    out << "\n";
}

void DumpVideoInfo(std::ostream& out, const VideoInfo& info) {
    const char* in = kDumpIndent6;
    out << in << "##INFO\n";
    out << in << "VideoFormat:          " << info.VideoFormat << "\n";
    out << in << "AspectRatio:          " << info.AspectRatio << "\n";
    out << in << "DisplayMode:          " << info.DisplayMode << "\n";
    out << in << "Line21Switch1:        " << static_cast<uint32_t>(info.Line21Switch1) << "\n";
    out << in << "Line21Switch2:        " << static_cast<uint32_t>(info.Line21Switch2) << "\n";
    out << in << "HorizontalResolution: " << info.HorizontalResolution << "\n";
    out << in << "VerticalResolution:   " << info.VerticalResolution << "\n";
}

void DumpVOBU(std::ostream& out, const CVobuNode& vobu) {
    const std::string in = std::string(kDumpIndent4) + kDumpIndent8;
    out << in << "##VOBUNODE\n";
    out << in << "StartTime:   ";
    PutTime(out, vobu.StartTime);
    out << "\n" << in << "PlayTime:    ";
    PutTime(out, vobu.PlayTime);
    out << "\n" << in << "StopTime:    ";
    PutTime(out, vobu.StopTime());
    out << "\n" << in << "LBNumber:    " << vobu.LBNumber << "\n";
    out << in << "PackCount:   " << vobu.PackCount << "\n";
    out << in << "MuxRate:     " << vobu.MuxRate << "\n";
    out << in << "ILVUNum:     " << vobu.ILVUNum << "\n";
    out << in << "VidPlayTime: ";
    PutTime(out, vobu.VidPlayTime);
    out << "\n" << in << "SeqEnd:      ";
    PutBool(out, vobu.SeqEnd);
    out << "\n" << in << "SRI_Indexes: \n";

    const std::string opening = in + "   ";
    out << opening;
    std::size_t nextBreak = 0;
    for (std::size_t i = 0; i < kVobuSearchSteps; ++i) {
        if (nextBreak < std::size(kSearchLineStarts) && kSearchLineStarts[nextBreak] == i) {
            out << "\n" << opening;
            ++nextBreak;
        }
        out << " " << std::setw(6) << static_cast<int16_t>(vobu.SearchIndex(i));
    }
    out << "\n";
}

void DumpCell(std::ostream& out, const CCellNode& cell) {
    const std::string in = std::string(kDumpIndent4) + kDumpIndent6;
    out << in << "##CNODE\n";
    out << in << "StartTime:    ";
    PutTime(out, cell.StartTime);
    out << "\n" << in << "PlayTime:     ";
    PutTime(out, cell.PlayTime);
    out << "\n" << in << "StopTime:     ";
    PutTime(out, cell.StopTime());
    out << "\n" << in << "LBN:          " << cell.GetLBN() << "\n";
    out << in << "ID:           ";
    PutChar(out, cell.ID);
    out << "\n" << in << "Discon:       ";
    PutBool(out, cell.Discon);
    out << "\n";
    for (const CVobuNode& vobu : cell.VOBUs()) DumpVOBU(out, vobu);
}

void DumpAudioGap(std::ostream& out, const AudioGap& gap) {
    const std::string in = std::string(kDumpIndent4) + kDumpIndent6;
    out << in << "##AUDIOGAP\n";
    out << in << "Gap1Start:    ";
    PutTime(out, gap.Gap1Start);
    out << "\n" << in << "Gap1Duration: ";
    PutTime(out, gap.Gap1Duration);
    out << "\n" << in << "Gap2Start:    ";
    PutTime(out, gap.Gap2Start);
    out << "\n" << in << "Gap2Duration: ";
    PutTime(out, gap.Gap2Duration);
    out << "\n";
}

} // namespace

void DumpVOBNode(std::ostream& out, const CVNode& vob) {
    const std::string in = std::string(kDumpIndent4) + kDumpIndent4;
    out << in << "##VNODE\n";
    out << in << "PlayTime:      ";
    PutTime(out, vob.GetPlayTime());
    out << "\n" << in << "LBN:           " << vob.GetLBN() << "\n";
    out << in << "VOBID:         " << vob.VOBID() << "\n";
    out << in << "TimeOffset:    " << vob.GetTimeOffset() << "\n";
    out << in << "AudioBound:    ";
    PutChar(out, vob.AudioBound);
    out << "\n" << in << "AngleNumber:   ";
    PutChar(out, vob.AngleNumber);
    out << "\n";
    for (const AudioGap& gap : vob.AudioGaps()) DumpAudioGap(out, gap);
    for (const CCellNode& cell : vob.Cells()) DumpCell(out, cell);
}

void DumpNavigation(std::ostream& out, const CNavNode& nav) {
    const std::string unitIn = std::string(kDumpIndent4) + kDumpIndent2;
    const std::string chainIn = std::string(kDumpIndent4) + kDumpIndent4;
    const std::string programIn = std::string(kDumpIndent4) + kDumpIndent6;
    const std::string cellIn = std::string(kDumpIndent4) + kDumpIndent8;
    for (const CLUNode& unit : nav.LUs()) {
        out << unitIn << "##LU\n";
        out << unitIn << "LangCode: " << unit.LangCode << "\n";
        for (const CPGCNode& chain : unit.PGCs()) {
            out << chainIn << "##PGC\n";
            out << chainIn << "Ref:      " << chain.Ref << "\n";
            out << chainIn << "TitleNum: " << chain.TitleNum << "\n";
            for (const CPGNode& program : chain.PGs()) {
                out << programIn << "##PG\n";
                out << programIn << "CellCount: " << static_cast<uint32_t>(program.Cells().size()) << "\n";
                out << programIn << "PGRef:     " << program.PGRef << "\n";
                out << programIn << "IsPtt:     " << static_cast<uint32_t>(program.IsPtt) << "\n";
                for (const CellRef& ref : program.Cells()) {
                    const CCellNode& cell = ref.Resolve();
                    const uint32_t vobID = cell.VOB() != nullptr ? cell.VOB()->VOBID() : 0;
                    out << cellIn << "VobID:   " << vobID << "\n";
                    out << cellIn << " CellID: ";
                    PutChar(out, cell.ID);
                    out << "\n";
                }
            }
        }
    }
}

void DumpDomainContent(std::ostream& out, const DomainContent& content) {
    DumpVideoInfo(out, content.video);
    DumpNavigation(out, content.nav);
    content.vobs.DumpBlocks(out);
}

void DumpVolumePlan(std::ostream& out, const CVolumeNode& volume) {
    out << "##Volume\n";
    out << "DiskEncryptStatus: ";
    PutChar(out, volume.EncryptionStatus());
    out << "\n"
        << "BaseDirectory:     " << volume.BaseFolder() << "\n";

    const CVMGNode& manager = volume.Manager();
    out << kDumpIndent2 << "##VMG\n";
    DumpProtection(out, manager);
    out << kDumpIndent4 << "##VMGM\n";
    DumpDomainContent(out, manager.Menu());

    for (const CVTSNode& titleSet : volume.TitleSets()) {
        out << kDumpIndent2 << "##VTS\n";
        DumpProtection(out, titleSet);
        out << kDumpIndent4 << "##VTSM\n";
        DumpDomainContent(out, titleSet.Menu());
        out << kDumpIndent4 << "##VTS_TT\n";
        DumpDomainContent(out, titleSet.Title());
    }
}
