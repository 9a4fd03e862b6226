// Tests of the codec objects' contract: the slot each operation takes in its interface's table, as
// codec modules built apart from the framework rely on, and the defaults of partial codec objects.
#include "outside/encoder-framework/CodecInfo.h"
#include "outside/encoder-framework/CodecInfoDefaults.h"
#include "outside/encoder-framework/Codecs.h"
#include "outside/encoder-framework/tests/VirtualSlots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Tondrel {
namespace {

// Compares the table position of chosen virtual methods with fixed numbers, then drives one codec
// object that overrides nothing. The numbers are zero-based and leave gaps, so a method whose slot
// is absent from these lists is checked only through its neighbours. Inserting, removing or
// reordering a virtual method shifts the later slots of that interface, and the tables here catch
// it. The last test goes through the interface pointer, as a host would, and follows the reference
// count down to zero.
TEST(CodecContract, CodecObjectOperationsKeepTheirSlots) {
    ExpectSlots({
        {"QueryInterface", SlotOf(&IVCodecInfo::QueryInterface), 0},
        {"Release", SlotOf(&IVCodecInfo::Release), 2},
        {"format count", SlotOf(&IVCodecInfo::GetFormatCount), 3},
        {"select format", SlotOf(&IVCodecInfo::SelectFormat), 5},
        {"codec name", SlotOf(&IVCodecInfo::GetName), 6},
        {"four-character tag", SlotOf(&IVCodecInfo::GetFourCC), 8},
        {"input properties", SlotOf(&IVCodecInfo::GetInputProps), 11},
        {"settings root", SlotOf(&IVCodecInfo::GetSettingsRoot), 12},
        {"begin pass", SlotOf(&IVCodecInfo::BeginPass), 13},
        {"end pass", SlotOf(&IVCodecInfo::EndPass), 14},
        {"write sample", SlotOf(&IVCodecInfo::WriteSample), 15},
        {"set output path", SlotOf(&IVCodecInfo::SetOutputPath), 21},
        {"get output path", SlotOf(&IVCodecInfo::GetOutputPath), 22},
        {"marker list", SlotOf(&IVCodecInfo::GetMarkerList), 23},
        {"frame format", SlotOf(&IVCodecInfo::GetFrameFormat), 24},
        {"load preset", SlotOf(&IVCodecInfo::LoadPreset), 25},
        {"input capabilities", SlotOf(&IVCodecInfo::GetInputCaps), 26},
        {"destroy", SlotOf(&IVCodecInfo::Destroy), 27},
        {"initialise", SlotOf(&IVCodecInfo::Initialise), 28},
        {"set index path", SlotOf(&IVCodecInfo::SetIndexPath), 29},
        {"DVD compliance", SlotOf(&IVCodecInfo::GetDvdCompliance), 33},
        {"re-encode range", SlotOf(&IVCodecInfo::SetReencodeRange), 34},
        {"add user data", SlotOf(&IVCodecInfo::AddUserData), 36},
        {"get user data", SlotOf(&IVCodecInfo::GetUserData), 39},
        {"load settings file", SlotOf(&IVCodecInfo::LoadSettingsFile), 41},
    });
}

// QueryInterface and Release hold slots 0 and 2 in the codec table above, and the lowest slots
// listed here are 3, the first place after the three base methods. A new method therefore belongs
// after the last existing one: placed before "props: destroy" at 33, for example, it would push
// that to 34 and "set extra value" to 35.
TEST(CodecContract, ExtrasInputPropertiesIteratorAndWriterKeepTheirSlots) {
    ExpectSlots({
        {"extras: set index path", SlotOf(&IVCodecExtras::SetIndexPath), 3},
        {"extras: set alternate output path", SlotOf(&IVCodecExtras::SetAlternateOutputPath), 5},
        {"extras: clear re-encode range", SlotOf(&IVCodecExtras::ClearReencodeRange), 9},
        {"extras: query", SlotOf(&IVCodecExtras::Query), 10},
        {"extras: add user data", SlotOf(&IVCodecExtras::AddUserData), 11},
        {"extras: load settings file", SlotOf(&IVCodecExtras::LoadSettingsFile), 16},
        {"extras: destroy", SlotOf(&IVCodecExtras::Destroy), 17},
        {"props: media type", SlotOf(&IVInputProps::GetMediaType), 3},
        {"props: frame size", SlotOf(&IVInputProps::SetVideoFrameSize), 4},
        {"props: colour space", SlotOf(&IVInputProps::SetColorSpace), 6},
        {"props: frame rate", SlotOf(&IVInputProps::SetVideoFrameRate), 8},
        {"props: duration", SlotOf(&IVInputProps::SetVideoDuration), 12},
        {"props: top field first", SlotOf(&IVInputProps::SetVideoTopFieldFirst), 14},
        {"props: audio duration", SlotOf(&IVInputProps::SetAudioDuration), 28},
        {"props: extra value", SlotOf(&IVInputProps::GetExtraValue), 32},
        {"props: destroy", SlotOf(&IVInputProps::Destroy), 33},
        {"props: set extra value", SlotOf(&IVInputProps::SetExtraValue), 34},
        {"iterator: media type", SlotOf(&IVCodecIterator::GetMediaType), 3},
        {"iterator: create codec", SlotOf(&IVCodecIterator::CreateCodec), 8},
        {"iterator: destroy", SlotOf(&IVCodecIterator::Destroy), 9},
        {"writer: file extension", SlotOf(&IVWriter::GetFileExtension), 6},
        {"writer: metadata", SlotOf(&IVWriter::GetMetadata), 13},
        {"writer: format profile", SlotOf(&IVWriter::GetProfile), 14},
    });
}

// The empty body is the point: whatever this object answers comes from CCodecInfoDefaults, and the
// class compiles only while the defaults leave no pure virtual method open.
class PartialCodec final : public CCodecInfoDefaults {};

TEST(CodecContract, PartialCodecObjectsAnswerNotSupported) {
    // Created with one reference. The successful query below adds a second, which is why the two
    // Release calls at the end answer 1 and then 0.
    IVCodecInfo* codec = new PartialCodec;
    void* out = nullptr;
    ASSERT_EQ(codec->QueryInterface(kIID_IVCodecInfo, &out), kVOk);
    EXPECT_EQ(out, static_cast<void*>(codec));
    // A refused query must also overwrite the pointer: out still holds the codec from the query
    // before, so the null check would fail if it were left alone.
    EXPECT_EQ(codec->QueryInterface(kIID_IVCodecExtras, &out), kVNoInterface);
    EXPECT_EQ(out, nullptr);
    // Starts as a non-null pointer so that the null afterwards proves GetMarkerList wrote to it
    // even though it answers not supported.
    IVUnknown* markers = codec;
    EXPECT_EQ(codec->GetMarkerList(&markers), kVNotSupported);
    EXPECT_EQ(markers, nullptr);
    // An arbitrary non-zero value, which shows that an unknown capability leaves the caller's size
    // as it was.
    uint32_t size = 7;
    EXPECT_EQ(codec->GetInputCaps(0x800, nullptr, nullptr, &size, nullptr, nullptr), kVCapabilityUnknown);
    EXPECT_EQ(size, 7u);
    // The same capability with no size pointer gives the null pointer error instead, so the
    // pointer is checked before the capability is judged.
    EXPECT_EQ(codec->GetInputCaps(0x800, nullptr, nullptr, nullptr, nullptr, nullptr), kVErrNullPointer);
    EXPECT_EQ(codec->BeginPass(1), kVNotSupported);
    // Initialise is the exception among the defaults tried here: it succeeds, so a partial codec
    // need not override it to get through start-up.
    EXPECT_EQ(codec->Initialise(), kVOk);
    EXPECT_EQ(codec->Release(), 1u);
    EXPECT_EQ(codec->Release(), 0u);
}

} // namespace
} // namespace Tondrel
