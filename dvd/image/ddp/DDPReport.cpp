// The DDP/DDV master report: a text file describing the master a DDP package holds.
#include <cstdint>
#include <ios>
#include <ostream>
#include <sstream>
#include <string>

#include "base/ByteOrder.h"
#include "dvd/files/FileSpec.h"
#include "dvd/image/Imager.h"
#include "dvd/image/ddp/DDPPackage.h"
#include "dvd/platform/base/streams/ReportDate.h"
#include "dvd/platform/devices/Device.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"

namespace {

void ReportSection(std::ostream& out, const char* name) {
    out << "========    " << name << "\n\n";
}

// The record's own layer number and path letter are judged against `opposite`, which comes from
// the package and not from the record. A record that disagrees with the package therefore shows up
// here: layer 1 with path 'I' on an opposite-track-path side gets the "would be correct" line.
void WriteTrackNote(std::ostream& out, const DDPID_DescriptorAcc& id, bool opposite) {
    const int32_t layer = id.GetLayerNumber();
    const char path = id.GetTrackPath();
    if (id.GetLayerCount() == 1) {
        // A single layer must be layer 0 with path 'I'; layer 0 with path 'O' already gets the
        // "not legal" line.
        if (layer != 0 || path != 'I')
            out << "    (This value is not legal for a single layer side)\n\n";
        else
            out << "    (This is normal for a single layer side)\n\n";
    } else if (opposite) {
        // The path letter is tested for layer 1 only, so layer 0 counts as normal with either
        // letter.
        if (layer == 0)
            out << "    (This is normal for layer 0 of an opposite-track-path side)\n\n";
        else if (layer == 1 && path == 'O')
            out << "    (This is normal for layer 1 of an opposite-track-path side)\n\n";
        else
            out << "    (This would be correct for layer 1 if this were a parallel-track-path side)\n\n";
    } else {
        if (layer == 0)
            out << "    (This is normal for layer 0 of a parallel-track-path side)\n\n";
        else if (layer == 1 && path == 'I')
            out << "    (This is normal for layer 1 of a parallel-track-path side)\n\n";
        else
            out << "    (This would be correct for layer 1 if this were an opposite-track-path side)\n\n";
    }
}

void WriteCopyProtection(std::ostream& out, const DDPID_DescriptorAcc& id) {
    const char status = id.GetProtectionCode();
    out << "Security Scrambling Status: " << status << "\n\n";
    // The status is an ASCII character, so a blank (0x20) lies below '0' and ends here. The system
    // type and the variant are then not reported at all.
    if (status < '0' || status > '5') {
        out << "    The scrambling status is unrecognized: " << status << "\n";
    } else if (status == '0') {
        out << "    The image data for the disc is not encrypted.\n    The final disc will not be "
               "encrypted.\n";
    } else {
        out << "    The final disc will be encrypted.\n";
        if (status == '2') {
            out << "    The image data for the disc has already been encrypted.\n";
        } else {
            // Statuses '1', '3', '4' and '5' come here; they differ in where the keyset is
            // expected and in whether the sectors are tagged.
            out << "    The image data for the disc is not yet encrypted.\n";
            if (status == '1') {
                out << "    A CSS keyset is required in the lead-in control file.\n\n";
            } else {
                out << "    A CSS keyset is required on a separate medium (floppy disk).\n\n";
                // SetProtectionCode gives '4' to images without sector headers, which have no
                // place for a tag; '3' and '5' share the other line.
                if (status == '4')
                    out << "    Sectors to be scrambled are not tagged as such in the image file.\n\n";
                else
                    out << "    Sectors to be scrambled are tagged as such in the image file.\n\n";
            }
        }
        // Read through the accessor and not from the packet, because a "DDP 2.00" record leaves
        // this field blank and the value is kept beside it.
        const uint8_t type = id.GetProtectionSystemType();
        if (type == 0)
            out << "    The volume has no specific data structure for a copyright protection system.\n";
        else if (type == 1)
            out << "    The volume uses CSS copyright protection system.\n";
        else
            out << "    The volume uses an unknown copyright protection system type: " << char(type) << "\n";
        // A blank letter means that the record carries no variant, as under "DDP 2.00"; the whole
        // part is then left out.
        const char letter = id.GetProtectionVariantLetter();
        if (letter != ' ') {
            if (type == 0)
                out << "    No copy protection system is in use.";
            else if (type == 1)
                out << "    The disc uses CSS copy protection.";
            else
                out << "    The disc uses an unknown copy protection system: " << char(type) << ".";
            out << "\n";
            // GetProtectionVariant returns 0 for any letter but 'A', which would print as "video";
            // the letter has to be tested first.
            if (letter == 'A') {
                const uint8_t mode = id.GetProtectionVariant();
                out << "    Secure Disc Key Data Mode: ";
                if (mode == 0)
                    out << "video";
                else if (mode == 1)
                    out << "audio";
                else if (mode == 2)
                    out << "video and audio";
                else
                    out << "unrecognized: " << char(mode);
                out << "\n";
            }
        }
    }
    out << "\n\n";
}

// Describes one map entry of the layer. The layer itself is needed only for the image stream,
// whose sector count comes from the layer's range; a kind other than control or image gets one
// line and nothing more.
void WriteStreamBlock(std::ostream& out, const DDP_DVD_TapeDescriptor& layer,
                      const DDPMS_DescriptorAcc& stream) {
    const int32_t type = stream.GetStreamType();
    if (type == DDPMS_DescriptorAcc::kControl) {
        ReportSection(out, "Lead-in Control Data");
    } else if (type == DDPMS_DescriptorAcc::kImage) {
        ReportSection(out, "Image Data");
    } else {
        out << "``````    Unrecognized map packet for the " << stream.GetIdentifier()
            << " data stream.  ~~~~~~\n";
        return;
    }
    // GetSectorSize raises -27006 for an unknown size code, so such an entry ends the whole report
    // with an exception after its section heading.
    const int32_t sectorSize = stream.GetSectorSize();
    out << "Data Stream Identifier: " << stream.GetIdentifier() << "               field size: " << std::dec
        << stream.GetIdentifierSize() << "\n";
    out << "Sector size: " << sectorSize << " bytes";
    if (sectorSize == 2064) out << "  (2054 bytes will be used when mastering)";
    out << "\n";
    out << "    (Source Storage Mode \"" << stream.GetSourceStorageMode() << "\")\n";
    out << (stream.IsScrambled() ? "Data has already been scrambled*" : "Data has not yet been scrambled*")
        << "\n";
    uint32_t sectors = 0;
    if (type == DDPMS_DescriptorAcc::kImage) {
        const DDPID_DescriptorAcc& id = layer.GetDDPID();
        // On layer 1 of an opposite track path the count is taken between the complements of the
        // sector numbers, so GetSectorCount has to be told. The range also gives the count before
        // the rounding to 16 that SetSectorCount applies to the map entry.
        const bool oppositeLayer1 = id.GetLayerNumber() == 1 && id.GetTrackPath() == 'O';
        sectors = layer.GetSectorCount(oppositeLayer1);
        out << "Number of UDF Volume sectors: " << sectors;
    } else {
        sectors = stream.GetDataStreamLength();
        out << "Number of sectors: " << sectors;
    }
    // An ECC block is 16 sectors and the division drops the rest: 40 sectors print as 2 blocks,
    // and the warning below names the other 8. Counts from 16 to 31 take the singular form.
    if (sectors / 16 == 1)
        out << "        (1 ECC block)";
    else
        out << "        (" << sectors / 16 << " ECC blocks)";
    out << "\n";
    if (sectors % 16 != 0) {
        out << "\n   (WARNING: There are " << sectors % 16
            << "sectors beyond the last complete ECC block!)\n";
    }
    const uint32_t start = stream.GetDataStreamStart();
    // The number base stays set on the stream, so decimal is restored at once for whatever is
    // written next. A start of 0x30000 prints as "30000h" and then "(196608)".
    out << "Start sector: " << std::uppercase << std::hex << start << "h      (" << std::dec << start
        << ")\n\n";
}

// Lists the table's entries from its raw bytes. The table belongs to the package and not to a
// layer, so the report holds it once, after the layers.
void WriteVobTable(std::ostream& out, const DVD_DDP_VOBTable& table) {
    ReportSection(out, "VOB Table Data");
    if (!table.IsPresent()) {
        out << "No Vob Table supplied\n\n";
        return;
    }
    int32_t used = 0;
    // GetEntryCount also counts rows that did not fit in the buffer, so the loop must stop at the
    // buffer's own limit. With the header that is (1215 + 1) x 16 = 19,456 bytes, and reading
    // further would leave the buffer.
    const uint8_t* data = table.GetData(&used, nullptr);
    // Entries follow the 16-byte header; the buffer holds 1,215 of them.
    const int32_t limit = table.GetEntryCount() < 1215 ? table.GetEntryCount() : 1215;
    static const char kLower[] = "0123456789abcdef";
    static const char kUpper[] = "0123456789ABCDEF";
    bool upper = false; // digits turn upper-case once the first start sector is out
    for (int32_t i = 0; i < limit; ++i) {
        // Entry 0 starts at byte 16, just behind the header; entry 1214, the last possible one,
        // starts at byte 19,440.
        const uint8_t* entry = data + (i + 1) * 16;
        // An entry whose first byte is 0 ends the list, even when the count is higher.
        if (entry[0] == 0) break;
        // The byte is split into two digits by hand, since a uint8_t sent to the stream would come
        // out as a character and not as a number. The first row uses lower-case digits, later rows
        // upper-case ones.
        const char* digits = upper ? kUpper : kLower;
        out << "cpr_mai " << digits[entry[2] >> 4] << digits[entry[2] & 0x0F];
        // Sector numbers are big-endian in the table: the bytes 00 03 00 00 are read as 0x30000.
        const uint32_t start = byteorder::GetBE32(entry + 8);
        const uint32_t end = byteorder::GetBE32(entry + 12);
        out << "h Start: " << std::uppercase << std::hex << start << "h End: " << end << "h" << std::dec
            << "\n";
        upper = true;
    }
    out << "\n";
}

} // namespace

void WriteDeviceLocation(std::ostream& out, const block_device::device_address& address) {
    out << "id: (" << std::dec << int(address.hostAdapter) << "," << int(address.target) << ")";
}

// Writes the device once, then one full set of sections for each layer, then the VOB table. The
// device may be null, and the report then says so. Nothing is caught here, so an error from a
// record's accessor leaves the text in `out` incomplete.
void DVD_DDPPackage::WriteMasterReport(std::ostream& out, block_device::device* device) const {
    // The character 0xAA goes out as a single raw byte, so the report as a whole is not valid
    // UTF-8 text.
    out << "Tesmar Halvern" << char(0xAA) << " DDP/DDV Master Report\n\n";
    char date[kReportDateBufferBytes] = {};
    const std::tm now = DDPLocalTime();
    FormatReportDateTime(&now, date);
    out << "Report generated on " << date << "\n";

    ReportSection(out, "Device Information");
    if (device != nullptr) {
        out << "Location:    ";
        WriteDeviceLocation(out, *device->GetAddress());
        out << "\nDescription: ";
        WriteDeviceDescription(out, device->GetInquiry());
        out << "\n";
    } else {
        out << "Device was not supplied\n";
    }
    out << "\n";

    for (int32_t i = 0; i < layerCount_; ++i) {
        const DDP_DVD_TapeDescriptor& layer = descriptors_[i];
        const DDPID_DescriptorAcc& id = layer.GetDDPID();

        ReportSection(out, "Master Information");
        out << "Disc description version: " << id.GetVersionText() << "\n";
        const std::string masterId = id.GetMasterId();
        // The identifier is blank-padded in the record, so an unused one can be a run of blanks
        // and not an empty string. The search finds nothing in either case, and both print
        // "(none)".
        out << "Master ID: " << (masterId.find_first_not_of(' ') == std::string::npos ? "(none)" : masterId)
            << "\n";
        char created[kReportDateBufferBytes] = {};
        // The creation time is kept in the layer's bundle, not in its 128-byte identifier record.
        FormatReportDate(&layer.GetCreationTime(), created);
        out << "Master created on " << created << "\n\n";

        ReportSection(out, "DVD Information");
        out << std::dec << "This report section is for side " << id.GetDiscSide() << " layer "
            << id.GetLayerNumber() << "\n";
        out << "The final disc has " << id.GetSideCount() << " side" << (id.GetSideCount() == 1 ? "" : "s")
            << " and " << id.GetLayerCount() << " layer" << (id.GetLayerCount() == 1 ? "" : "s") << "\n";
        out << "Disc size:  " << id.GetDiscSizeText() << "\n";
        // Layer 0 reads outwards whatever its path letter says; only a higher layer with a path
        // other than 'I' is shown as running inwards.
        out << "Direction of translation for this layer:  "
            << (id.GetLayerNumber() == 0 || id.GetTrackPath() == 'I' ? "Inner to Outer" : "Outer to Inner")
            << "\n";
        WriteTrackNote(out, id, oppositeTrackPath_);

        ReportSection(out, "Copy Protection");
        WriteCopyProtection(out, id);

        ReportSection(out, "Region Control");
        out << "The allowed world regions for playback are:  ";
        const uint8_t regions = id.GetRegionMask();
        for (int r = 1; r <= 8; ++r) {
            // A set bit bars its region, and bit 0 stands for region 1. The mask 0xFE therefore
            // lists region 1 alone, 0 lists all eight and 0xFF lists none.
            if ((regions >> (r - 1) & 1) == 0) out << r << "  ";
        }
        out << "\n";
        if (id.GetProtectionVariantLetter() != ' ')
            out << "    (This region control code may be ignored by the mastering facility.)\n";
        out << "\n";

        WriteStreamBlock(out, layer, layer.GetLeadinStream());
        WriteStreamBlock(out, layer, layer.GetImageStream());
        out << "\n";
    }
    WriteVobTable(out, vobTable_);
    ReportSection(out, "(end of layer)");
    out << "\n*(scrambling is before ECC block configuration, it is not the same as encryption.)\n";
}

// Builds the whole text in memory before the file is touched, so an exception during formatting
// leaves an earlier report as it was. An unset file, an empty path or a file that cannot be opened
// ends the call without an error.
void DVD_DDPPackage::WriteMasterReport(const FileSpec& file, block_device::device* device) const {
    if (!file.IsSet()) return;
    std::ostringstream text;
    WriteMasterReport(text, device);
    const std::string bytes = text.str();
    const std::string path = file.GetPathNoThrow();
    if (path.empty()) return;
    // An existing file is emptied by this call. The share mode 0 keeps others from opening the
    // file until the handle is closed.
    const win32::Handle handle =
        win32::CreateFileA(path.c_str(), win32::kGenericWrite, 0, nullptr, win32::kCreateAlways,
                           win32::kFileAttributeNormal, nullptr);
    if (handle == win32::kInvalidHandleValue) return;
    uint32_t written = 0;
    // The bytes go out unchanged, so lines end in a single line feed.
    win32::WriteFile(handle, bytes.data(), uint32_t(bytes.size()), &written, nullptr);
    win32::CloseHandle(handle);
}
