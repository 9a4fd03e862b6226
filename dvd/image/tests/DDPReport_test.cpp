// DDP/DDV master report: the text of a one-layer unprotected master, the region list, the device
// lines, the VOB table lines and the report file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "base/StreamRest.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/tests/WinBackEndTest.h"
#include "dvd/image/ddp/DDPPackage.h"
#include "dvd/platform/devices/Device.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/schemas/image/MasterOptions.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/UndoLog.h"

namespace ddp_report_test {

// Wednesday, March 5 2003, 14:07 local time.
std::tm FixedReportTime() {
    std::tm t{};
    // tm_year counts from 1900, tm_mon and tm_yday from 0: 103 is 2003, 2 is March, and March 5 is
    // day 31 + 28 + 4 = 63. The weekday is filled in by hand because nothing here normalizes the
    // structure, so a changed date needs all of these fields changed together.
    t.tm_year = 103;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_wday = 3;
    t.tm_yday = 63;
    t.tm_hour = 14;
    t.tm_min = 7;
    return t;
}

// A package filled from a one-layer 12 cm script on a file sink: 40 sectors of 2048 bytes.
class ReportPackage {
public:
    // With the defaults the master is unprotected, has no region bit set and has no VOB table,
    // which is the case kOneLayerReport spells out. The other tests change the parameter their
    // report section depends on.
    explicit ReportPackage(uint32_t regions = 0, int vobRows = 0, uint32_t cssType = 0) {
        // Prototypes are registered and the schema is bound to the root before the first editor is
        // made, since the editors below work on that tree.
        Image::ImageScript::RegisterPrototypes();
        Image::ImageScriptEditorBase::kSchema.BindSchema(root->AsMultiNode(), 0);
        Image::ImageScript script(EditorLocator{root->AsMultiNode(), root->AsMultiNode(), accessor, nullptr});
        Image::ImageSink sink;
        script.GetSink(sink);
        sink.SetPathName("C:\\master");
        // The editors are bound from the outside in, script to options to master, and the setters
        // that follow write through them into the same script tree.
        Image::ImageOptions options;
        script.GetOptions(options);
        Image::MasterOptions master;
        options.GetMaster(master);
        master.SetLayerCount(1);
        master.SetSideCount(1);
        // Sides are numbered from 1 here and from 0 in the report, so this side appears there as
        // "side 0 layer 0".
        master.SetDiscSide(DDPMasterDefs::eDiscSide(1));
        master.SetDiscSize(DDPMasterDefs::eDiscDiameter(2));
        master.SetPlayableRegions(regions);
        master.SetMasterId("MASTER01");
        Image::ImageInfo info;
        script.GetInfo(info);
        info.SetSectorSize(2048);
        // Forty sectors are 2 * 16 + 8, so the report counts two ECC blocks and warns about 8
        // sectors beyond them. The byte count has to stay a multiple of the sector size, or the
        // fill is refused.
        info.SetTransferByteCount(40 * 2048);
        // With no rows the table is left alone, and the report then prints "No Vob Table
        // supplied".
        if (vobRows > 0) {
            Image::VobTableArray table = info.GetVobTable();
            for (int i = 0; i < vobRows; ++i) {
                Image::VobTable row = table.Append();
                row.SetVCPRMAI(0xAB);
                // Rows are 0x100 apart but 0x110 long: row 0 runs from 3A0h to 4AFh and row 1 from
                // 4A0h to 5AFh.
                row.SetStartAddress(0x3A0 + 0x100 * i);
                row.SetEndAddress(0x4AF + 0x100 * i);
            }
        }
        // Type 0 adds no file entry, which differs from adding an entry whose type is 0.
        if (cssType != 0) {
            Image::ImageAdditions additions;
            script.GetAdditions(additions);
            additions.Append().SetCssType(static_cast<Image::ProtectionSystemTypes>(cssType));
        }
        // The clock is fixed before the fill so that a date taken while filling is the fixed one
        // too; the report prints the master's creation date as well as its own time.
        SetDDPLocalTimeSource(&FixedReportTime);
        package.FillFromScript(script);
    }
    // The time source is set through a free function and is not part of the package. Without this
    // reset the fixed clock would outlast the object and reach tests that run later in the same
    // process.
    ~ReportPackage() { SetDDPLocalTimeSource(nullptr); }

    // A null device is a normal argument and produces the "Device was not supplied" section.
    std::string Report(block_device::device* device = nullptr) const {
        std::ostringstream out;
        // Set again because the destructor of another ReportPackage may have cleared the shared
        // time source since this one was built.
        SetDDPLocalTimeSource(&FixedReportTime);
        package.WriteMasterReport(out, device);
        return out.str();
    }

    NodePtr root{new AVTree(InternName("ImageScript"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    // This has to stay below undoRoot. Members are initialized in declaration order, and the
    // accessor takes the pointer to that tree; placed above, it would read undoRoot before it
    // exists. Destruction runs in reverse, so the accessor goes before its tree.
    AVUndoAccessor accessor{undoRoot.Get()};
    DVD_DDPPackage package{nullptr};
};

// Written line by line from the report's definition.
const std::string kOneLayerReport = std::string("Tesmar Halvern") + char(0xAA) +
                                    " DDP/DDV Master Report\n"
                                    "\n"
                                    "Report generated on Wednesday, March 05 2003, 02:07 PM\n"
                                    "========    Device Information\n"
                                    "\n"
                                    "Device was not supplied\n"
                                    "\n"
                                    "========    Master Information\n"
                                    "\n"
                                    "Disc description version: DDP 2.00\n"
                                    "Master ID: MASTER01                                        \n"
                                    "Master created on Wednesday, March 05 2003\n"
                                    "\n"
                                    "========    DVD Information\n"
                                    "\n"
                                    "This report section is for side 0 layer 0\n"
                                    "The final disc has 1 side and 1 layer\n"
                                    "Disc size:  12cm\n"
                                    "Direction of translation for this layer:  Inner to Outer\n"
                                    "    (This is normal for a single layer side)\n"
                                    "\n"
                                    "========    Copy Protection\n"
                                    "\n"
                                    "Security Scrambling Status: 0\n"
                                    "\n"
                                    "    The image data for the disc is not encrypted.\n"
                                    "    The final disc will not be encrypted.\n"
                                    "\n"
                                    "\n"
                                    "========    Region Control\n"
                                    "\n"
                                    "The allowed world regions for playback are:  1  2  3  4  5  6  7  8  \n"
                                    "\n"
                                    "========    Lead-in Control Data\n"
                                    "\n"
                                    "Data Stream Identifier: CONTROL.DAT                     field size: 17\n"
                                    "Sector size: 2048 bytes\n"
                                    "    (Source Storage Mode \"0\")\n"
                                    "Data has not yet been scrambled*\n"
                                    "Number of sectors: 16        (1 ECC block)\n"
                                    "Start sector: 2F200h      (193024)\n"
                                    "\n"
                                    "========    Image Data\n"
                                    "\n"
                                    "Data Stream Identifier: IMAGE.DAT                       field size: 17\n"
                                    "Sector size: 2048 bytes\n"
                                    "    (Source Storage Mode \"0\")\n"
                                    "Data has not yet been scrambled*\n"
                                    "Number of UDF Volume sectors: 40        (2 ECC blocks)\n"
                                    "\n"
                                    "   (WARNING: There are 8sectors beyond the last complete ECC block!)\n"
                                    "Start sector: 30000h      (196608)\n"
                                    "\n"
                                    "\n"
                                    "========    VOB Table Data\n"
                                    "\n"
                                    "No Vob Table supplied\n"
                                    "\n"
                                    "========    (end of layer)\n"
                                    "\n"
                                    "\n"
                                    "*(scrambling is before ECC block configuration, it is not the same as "
                                    "encryption.)\n";

// The line that starts with prefix ("" when none).
std::string LineStartingWith(const std::string& text, const std::string& prefix) {
    // The newline in front ties the match to the start of a line, so the same words inside a line
    // are skipped. It also means that the first line of the text cannot be found this way.
    const size_t at = text.find("\n" + prefix);
    if (at == std::string::npos) return "";
    // Here at is the newline before the line. For "a\nbc\n" and prefix "b", at is 1, the next
    // newline is at 4, and substr(2, 2) returns "bc". If no newline follows, the length becomes
    // very large and substr stops at the end of the text.
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST(DDPReport, OneLayerUnprotectedMasterWithoutDeviceOrVobTable) {
    const ReportPackage master;
    // The whole text is compared, so a changed space or blank line in one of the sections fails
    // here.
    EXPECT_EQ(master.Report(), kOneLayerReport);
}

TEST(DDPReport, RegionLineListsTheRegionsWhoseBitIsClear) {
    struct Case {
        uint32_t regions;
        const char* listed;
    };
    // Bit n - 1 belongs to region n, and a set bit bars it. 0xFE leaves bit 0 clear and lists
    // region 1; 0xC0 sets bits 6 and 7 and drops regions 7 and 8. Two spaces follow each number,
    // the last one included, so they belong to the expected text.
    const Case cases[] = {{0xFE, "1  "},
                          {0x00, "1  2  3  4  5  6  7  8  "},
                          {0xFF, ""},
                          {0x7F, "8  "},
                          {0xC0, "1  2  3  4  5  6  "}};
    for (const Case& c : cases) {
        const ReportPackage master(c.regions);
        EXPECT_EQ(LineStartingWith(master.Report(), "The allowed world regions"),
                  std::string("The allowed world regions for playback are:  ") + c.listed)
            << c.regions;
    }
}

TEST(DDPReport, ProtectedMasterNamesTheSystemAndTheKeyMode) {
    const ReportPackage master(0x01, 0, 2); // type 2: "DDV 1.00", status '4', variant 'A' mode 1
    const std::string text = master.Report();
    // The two sections are matched as one run, which checks their order and blank lines too. Mask
    // 0x01 bars region 1, so the list starts at 2. The remark about the mastering facility appears
    // here but not in the report with mask 0.
    const std::string expected = "Security Scrambling Status: 4\n"
                                 "\n"
                                 "    The final disc will be encrypted.\n"
                                 "    The image data for the disc is not yet encrypted.\n"
                                 "    A CSS keyset is required on a separate medium (floppy disk).\n"
                                 "\n"
                                 "    Sectors to be scrambled are not tagged as such in the image file.\n"
                                 "\n"
                                 "    The volume uses CSS copyright protection system.\n"
                                 "    The disc uses CSS copy protection.\n"
                                 "    Secure Disc Key Data Mode: audio\n"
                                 "\n"
                                 "\n"
                                 "========    Region Control\n"
                                 "\n"
                                 "The allowed world regions for playback are:  2  3  4  5  6  7  8  \n"
                                 "    (This region control code may be ignored by the mastering facility.)\n"
                                 "\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    // Protection type 2 is what raises the level here; the unprotected master on the same kind of
    // sink reports "DDP 2.00".
    EXPECT_NE(text.find("Disc description version: DDV 1.00\n"), std::string::npos);
    // The control data carries sector headers: 2054 bytes, storage mode "1".
    EXPECT_NE(text.find("Data Stream Identifier: CONTROL.DAT                     field size: 17\n"
                        "Sector size: 2054 bytes\n    (Source Storage Mode \"1\")\n"),
              std::string::npos);
}

// A drive that only answers its address (bus 2, target 5) and inquiry data.
class ReportDevice : public block_device::device {
public:
    ReportDevice() {
        address_.hostAdapter = 2;
        address_.target = 5;
        // Byte 0 of SCSI inquiry data carries the device type, and 0x01 is a sequential-access
        // device, that is, a tape.
        inquiry_[0] = 0x01;
        // From offset 8 the inquiry data holds the vendor in 8 bytes, the product in 16 and the
        // revision in 4, 28 in total, with no terminator. The padding has to be kept here to hold
        // the fields in place; the report prints them without it.
        std::memcpy(inquiry_ + 8, "SIMTAPE SIMTAPE 1       1.00", 28);
    }
};

TEST(DDPReport, VobTableLinesAndDeviceLines) {
    const ReportPackage master(0, 2);
    ReportDevice device;
    const std::string text = master.Report(&device);
    EXPECT_NE(text.find("========    Device Information\n\n"
                        "Location:    id: (2,5)\n"
                        "Description: description: (SIMTAPE|SIMTAPE 1,1.00)\n\n"),
              std::string::npos)
        << text;
    // The first entry's copyright byte is written before the digits turn upper-case.
    EXPECT_NE(text.find("========    VOB Table Data\n\n"
                        "cpr_mai abh Start: 3A0h End: 4AFh\n"
                        "cpr_mai ABh Start: 4A0h End: 5AFh\n\n"),
              std::string::npos)
        << text;
}

// The fixture maps drive T: to the host folder returned by Host(), so the tests can prepare and
// read back with standard streams what the package writes through a FileSpec.
class DDPReportFile : public wintest::WinBackEnd {};

TEST_F(DDPReportFile, ReplacesTheFileAndIgnoresAnUnsetSpec) {
    const ReportPackage master;
    {
        // The inner block ends the stream's life, so the old file is flushed and closed before the
        // package opens the same path.
        std::ofstream old(Host() / "DDP Report File");
        old << "an older and much longer report that the new one replaces entirely, every byte of it";
    }
    master.package.WriteMasterReport(FileSpec(), nullptr); // nothing
    // The package is called directly here and not through Report, so the fixed clock is set by
    // hand.
    SetDDPLocalTimeSource(&FixedReportTime);
    master.package.WriteMasterReport(FileSpec("T:\\DDP Report File"), nullptr);
    // Binary mode leaves line ends as they were written, so the comparison also requires plain
    // newlines in the file.
    std::ifstream in(Host() / "DDP Report File", std::ios::binary);
    EXPECT_EQ(std::string(streamrest::ReadRest(in)), kOneLayerReport);
    // A folder that does not exist: nothing written, nothing raised.
    master.package.WriteMasterReport(FileSpec("T:\\missing\\DDP Report File"), nullptr);
    // The folder itself must not appear either: a failed write leaves no directory behind.
    EXPECT_FALSE(std::filesystem::exists(Host() / "missing"));
}

} // namespace ddp_report_test
