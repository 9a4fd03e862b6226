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

// One line of each value form: the indent, the label, the value and "\n".
// A 27 MHz time in 90 kHz units as an unsigned 32-bit decimal; the stream keeps precision 20 after it.
void TimeLine(std::ostream& out, const std::string& indent, const char* label, int64_t time) {
    out.precision(20);
    out << indent << label << static_cast<uint32_t>(time / 300) << "\n";
}

// A byte as the one character of that code.
void CharLine(std::ostream& out, const std::string& indent, const char* label, uint8_t value) {
    out << indent << label;
    out.put(static_cast<char>(value));
    out << "\n";
}

void BoolLine(std::ostream& out, const std::string& indent, const char* label, bool value) {
    out << indent << label << (value ? "1" : "0") << "\n";
}

// Decimal integers, texts and reals (general notation at the stream's precision).
template <class T>
void ValueLine(std::ostream& out, const std::string& indent, const char* label, const T& value) {
    out << indent << label << value << "\n";
}

void DumpProtection(std::ostream& out, const CDomainNode& node) {
    const std::string in = kDumpIndent2;
    BoolLine(out, in, "Copyrighted:  ", node.Copyrighted);
    BoolLine(out, in, "IsCSSEnabled: ", node.IsCSSEnabled);
    CharLine(out, in, "CGMS:         ", node.CGMS);
    CharLine(out, in, "APS:          ", node.APS);
}

void DumpVideoInfo(std::ostream& out, const VideoInfo& info) {
    const std::string in = kDumpIndent6;
    out << in << "##INFO\n";
    ValueLine(out, in, "VideoFormat:          ", info.VideoFormat);
    ValueLine(out, in, "AspectRatio:          ", info.AspectRatio);
    ValueLine(out, in, "DisplayMode:          ", info.DisplayMode);
    ValueLine(out, in, "Line21Switch1:        ", static_cast<uint32_t>(info.Line21Switch1));
    ValueLine(out, in, "Line21Switch2:        ", static_cast<uint32_t>(info.Line21Switch2));
    ValueLine(out, in, "HorizontalResolution: ", info.HorizontalResolution);
    ValueLine(out, in, "VerticalResolution:   ", info.VerticalResolution);
}

void DumpVOBU(std::ostream& out, const CVobuNode& vobu) {
    const std::string in = std::string(kDumpIndent4) + kDumpIndent8;
    out << in << "##VOBUNODE\n";
    TimeLine(out, in, "StartTime:   ", vobu.StartTime);
    TimeLine(out, in, "PlayTime:    ", vobu.PlayTime);
    TimeLine(out, in, "StopTime:    ", vobu.StopTime());
    ValueLine(out, in, "LBNumber:    ", vobu.LBNumber);
    ValueLine(out, in, "PackCount:   ", vobu.PackCount);
    ValueLine(out, in, "MuxRate:     ", vobu.MuxRate);
    ValueLine(out, in, "ILVUNum:     ", vobu.ILVUNum);
    TimeLine(out, in, "VidPlayTime: ", vobu.VidPlayTime);
    BoolLine(out, in, "SeqEnd:      ", vobu.SeqEnd);
    out << in << "SRI_Indexes: \n";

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
    TimeLine(out, in, "StartTime:    ", cell.StartTime);
    TimeLine(out, in, "PlayTime:     ", cell.PlayTime);
    TimeLine(out, in, "StopTime:     ", cell.StopTime());
    ValueLine(out, in, "LBN:          ", cell.GetLBN());
    CharLine(out, in, "ID:           ", cell.ID);
    BoolLine(out, in, "Discon:       ", cell.Discon);
    for (const CVobuNode& vobu : cell.VOBUs()) DumpVOBU(out, vobu);
}

void DumpAudioGap(std::ostream& out, const AudioGap& gap) {
    const std::string in = std::string(kDumpIndent4) + kDumpIndent6;
    out << in << "##AUDIOGAP\n";
    TimeLine(out, in, "Gap1Start:    ", gap.Gap1Start);
    TimeLine(out, in, "Gap1Duration: ", gap.Gap1Duration);
    TimeLine(out, in, "Gap2Start:    ", gap.Gap2Start);
    TimeLine(out, in, "Gap2Duration: ", gap.Gap2Duration);
}

} // namespace

void DumpVOBNode(std::ostream& out, const CVNode& vob) {
    const std::string in = std::string(kDumpIndent4) + kDumpIndent4;
    out << in << "##VNODE\n";
    TimeLine(out, in, "PlayTime:      ", vob.GetPlayTime());
    ValueLine(out, in, "LBN:           ", vob.GetLBN());
    ValueLine(out, in, "VOBID:         ", vob.VOBID());
    ValueLine(out, in, "TimeOffset:    ", vob.GetTimeOffset());
    CharLine(out, in, "AudioBound:    ", vob.AudioBound);
    CharLine(out, in, "AngleNumber:   ", vob.AngleNumber);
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
        ValueLine(out, unitIn, "LangCode: ", unit.LangCode);
        for (const CPGCNode& chain : unit.PGCs()) {
            out << chainIn << "##PGC\n";
            ValueLine(out, chainIn, "Ref:      ", chain.Ref);
            ValueLine(out, chainIn, "TitleNum: ", chain.TitleNum);
            for (const CPGNode& program : chain.PGs()) {
                out << programIn << "##PG\n";
                ValueLine(out, programIn, "CellCount: ", static_cast<uint32_t>(program.Cells().size()));
                ValueLine(out, programIn, "PGRef:     ", program.PGRef);
                ValueLine(out, programIn, "IsPtt:     ", static_cast<uint32_t>(program.IsPtt));
                for (const CellRef& ref : program.Cells()) {
                    const CCellNode& cell = ref.Resolve();
                    const uint32_t vobID = cell.VOB() != nullptr ? cell.VOB()->VOBID() : 0;
                    ValueLine(out, cellIn, "VobID:   ", vobID);
                    CharLine(out, cellIn, " CellID: ", cell.ID);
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
    CharLine(out, "", "DiskEncryptStatus: ", volume.EncryptionStatus());
    ValueLine(out, "", "BaseDirectory:     ", volume.BaseFolder());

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
