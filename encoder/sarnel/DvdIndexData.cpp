// The index path handed to the video codec's extras and the creator data set on the writer's
// metadata for DVD output.
#include "encoder/sarnel/DvdIndexData.h"

#include <cstdio>
#include <cstring>

#include "encoder/sarnel/EncodeJob.h"
#include "encoder/sarnel/HeldObject.h"
#include "encoder/sarnel/SarnelServices.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/encoder-framework/WriterObjects.h"
#include "outside/host/HostRecords.h"
#include "outside/win32/files/WinPath.h"

namespace sarnel {

namespace {

constexpr uint32_t kWriterComponent = 6;
constexpr uint32_t kWriterModeKey = 250;
constexpr uint32_t kIndexedWriterMode = 7;
constexpr int32_t kSettingsItemTitle = 3;
constexpr uint32_t kCreatorItemType = 16;

// The record is read byte by byte, so it needs no alignment and the machine's byte order does not
// matter. Each byte is widened to 32 bits unsigned before its shift, which keeps a top byte of
// 0x80 or more out of a signed int's sign bit. Bytes 01 02 00 00 give 513.
uint32_t CreatorU32(const uint8_t* record, size_t offset) {
    return uint32_t(record[offset]) | uint32_t(record[offset + 1]) << 8 | uint32_t(record[offset + 2]) << 16 |
           uint32_t(record[offset + 3]) << 24;
}
// The pair is joined as an unsigned 16-bit value first and only then taken as signed, so FE FF
// becomes 0xFFFE and reads as -2.
int16_t CreatorI16(const uint8_t* record, size_t offset) {
    return int16_t(uint16_t(record[offset] | record[offset + 1] << 8));
}
// Stops at the first NUL or after most bytes, whichever comes first, so a 16-byte field filled to
// its end without a terminator gives 16 characters and the next field is not read.
std::string CreatorText(const uint8_t* record, size_t offset, size_t most) {
    const auto* text = reinterpret_cast<const char*>(record + offset);
    return std::string(text, strnlen(text, most));
}

// A settings item as a pointer; null when the suite refuses it.
const void* SettingsPointer(const host::SettingsSuite& settings, int32_t item, int32_t hostValue) {
    // Starts at 0 so that an answer of success that stores nothing still comes out as null.
    intptr_t value = 0;
    if (settings.queryItem == nullptr || settings.queryItem(item, &value, hostValue) != host::kSuiteErrNone)
        return nullptr;
    // The suite hands the address over as an integer. Nothing here checks what it points to, so
    // each caller's cast must match the item number it asked for.
    return reinterpret_cast<const void*>(value);
}

// Sets the text property of the key when the set has it and it takes text.
void SetTextProperty(Tondrel::IVPropertyCollection& set, uint32_t key, const std::string& text) {
    // Two steps are needed: the set answers with a general property, and only its text interface
    // can take the value. A failure at either step leaves the set unchanged.
    Held<Tondrel::IVProperty> property;
    if (set.FindByKey(key, property.Out()) != Tondrel::kVOk || !property) return;
    Held<Tondrel::IVTextProperty> textual;
    if (property->QueryInterface(Tondrel::kIID_IVTextProperty, textual.OutVoid()) != Tondrel::kVOk ||
        !textual)
        return;
    (void)textual->SetText(win32::detail::AnsiToWide(text.c_str()).c_str());
}

// The writer mode (property 250 of the writer), asked for its type and size first; false when it
// cannot be read as a 32-bit value.
bool WriterMode(Tondrel::CPushEncoder& encoder, uint32_t* mode) {
    // The first call passes no buffer and only learns the size. A size other than four bytes ends
    // here, before the second call could write past the caller's 32-bit value.
    uint32_t type = 0, size = 0;
    if (encoder.GetProperty(kWriterComponent, kWriterModeKey, &type, nullptr, &size) != Tondrel::kVOk ||
        size != sizeof *mode)
        return false;
    type = 7;
    *mode = 0;
    return encoder.GetProperty(kWriterComponent, kWriterModeKey, &type, mode, &size) == Tondrel::kVOk;
}

} // namespace

// Only the last extension is replaced, so a.b.mpg becomes a.b.m2v.mcses.
std::string IndexPathOf(const std::string& outputPath) {
    std::string path = outputPath;
    if (const size_t dot = path.rfind('.'); dot != std::string::npos) path = path.substr(0, dot) + ".m2v";
    return path + ".mcses";
}

std::string CreatorLine(const uint8_t* record) {
    // The longest line fits: 26 characters of marks and spaces, at most 53 of numbers and 287 of
    // text make 366, plus the terminator. A longer field or a new one must be counted against the
    // 512.
    char line[512];
    std::snprintf(line, sizeof line, "#%u# #%d# #%d# #%d# #%u# #%u# #%s# #%s# #%s#", CreatorU32(record, 0),
                  int32_t(CreatorU32(record, 4)), int(CreatorI16(record, 8)), int(CreatorI16(record, 10)),
                  CreatorU32(record, 12), CreatorU32(record, 16), CreatorText(record, 20, 16).c_str(),
                  CreatorText(record, 36, 16).c_str(),
                  CreatorText(record, kHostRecordTextOffset, 255).c_str());
    return line;
}

void WriteIndexAndCreatorData(EncodeJob& job, const host::SettingsSuite* settings,
                              const std::string& outputPath) {
    Tondrel::CPushEncoder* encoder = job.Encoder();
    if (encoder == nullptr) return;
    Held<Tondrel::IVCodecInfo> codec;
    if (encoder->AcquireCodec(Tondrel::kMediaVideo, codec.Out()) != Tondrel::kVOk || !codec) return;
    Held<Tondrel::IVCodecExtras> extras;
    if (codec->QueryInterface(Tondrel::kIID_IVCodecExtras, extras.OutVoid()) != Tondrel::kVOk || !extras)
        return;
    uint32_t mode = 0;
    // A mode that cannot be read counts as a different mode. The test stands before both the index
    // path and the metadata, so neither is touched then.
    if (!WriterMode(*encoder, &mode) || mode != kIndexedWriterMode) return;
    (void)extras->SetIndexPath(win32::detail::AnsiToWide(IndexPathOf(outputPath).c_str()).c_str());

    // The index path is already set at this point; without a suite only the metadata is skipped.
    if (settings == nullptr) return;
    Held<Tondrel::IVWriter> writer;
    if (encoder->AcquireWriter(writer.Out()) != Tondrel::kVOk || !writer) return;
    Held<Tondrel::IVUnknown> object;
    if (writer->GetMetadata(object.Out()) != Tondrel::kVOk || !object) return;
    Held<Tondrel::IVWriterMetadata> metadata;
    if (object->QueryInterface(Tondrel::kIID_IVWriterMetadata, metadata.OutVoid()) != Tondrel::kVOk ||
        !metadata)
        return;
    Held<Tondrel::IVPropertyCollection> properties;
    if (metadata->GetProperties(properties.Out()) != Tondrel::kVOk || !properties) return;

    const int32_t hostValue = job.Compile() != nullptr ? job.Compile()->hostValue : 0;
    // A missing title does not end the work: the creator record is still asked for and written.
    if (const auto* title =
            static_cast<const char*>(SettingsPointer(*settings, kSettingsItemTitle, hostValue)))
        SetTextProperty(*properties.Get(), Tondrel::kMetadataTitle, title);
    const auto* creator =
        static_cast<const uint8_t*>(SettingsPointer(*settings, kSettingsItemHostRecord, hostValue));
    if (creator == nullptr) return;
    SetTextProperty(*properties.Get(), Tondrel::kMetadataAuthor,
                    CreatorText(creator, kHostRecordTextOffset, 255));
    // The length passed on counts UTF-16 units with the terminator, not bytes: a line of 40 units
    // is given as 41.
    const std::u16string line = win32::detail::AnsiToWide(CreatorLine(creator).c_str());
    (void)metadata->SetItem(kCreatorItemName, 0, kCreatorItemType, line.c_str(), uint32_t(line.size() + 1));
}

} // namespace sarnel
