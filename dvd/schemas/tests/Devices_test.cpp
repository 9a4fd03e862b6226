// Device records: defaults, the address and inquiry texts of the targets, binding, factory, prototypes.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/schemas/image/MediaInfoSchemas.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/vocabulary/ImageSinkKeys.h"
#include "dvd/vocabulary/VolumeParamKeys.h"

namespace {

NodePtr ParseDevice(const char* text) {
    std::istringstream in(text);
    return NodePtr(ParseAVTreeText(in));
}

// A device record, bound to its key table as the imager keeps it.
NodePtr NewDeviceNode() {
    NodePtr node(new AVTree(InternName("Atg")));
    Image::DeviceInfoEditorBase::kSchema.BindSchema(node->AsMultiNode(), 0);
    return node;
}

EditorLocator DeviceAt(const NodePtr& node) {
    return EditorLocator{node->AsMultiNode(), node->AsMultiNode(), AVUndoAccessor(), nullptr};
}

// 36 bytes of INQUIRY data: vendor, product and revision copied in at their full widths.
template <size_t V, size_t P, size_t R>
std::string Inquiry(const char (&vendor8)[V], const char (&product16)[P], const char (&revision4)[R]) {
    static_assert(V == 9 && P == 17 && R == 5, "fields of exactly 8, 16 and 4 bytes");
    std::string record(36, '\0');
    record[0] = '\x05';
    std::memcpy(&record[8], vendor8, 8);
    std::memcpy(&record[16], product16, 16);
    std::memcpy(&record[32], revision4, 4);
    return record;
}

const uint8_t* InquiryBytes(const std::string& record) {
    return reinterpret_cast<const uint8_t*>(record.data());
}

TEST(Devices, NewRecordAnswersItsDefaults) {
    const NodePtr node = NewDeviceNode();
    const Image::DeviceInfo device(DeviceAt(node));
    EXPECT_EQ(device.GetTransportId(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(device.GetIntest()), 1u);
    EXPECT_EQ(device.GetBus(), 0u);
    EXPECT_EQ(device.GetTarget(), 0u);
    EXPECT_EQ(device.GetLun(), 0u);
    EXPECT_EQ(device.GetSpeed(), 0u);
    EXPECT_EQ(device.GetSenseCode(), 0u);
    EXPECT_EQ(static_cast<uint32_t>(device.GetDeviceState()), 0u);
    EXPECT_EQ(static_cast<uint32_t>(device.GetMediaState()), 0u);
    EXPECT_EQ(static_cast<uint32_t>(device.GetMedia()), 0u);
    EXPECT_EQ(static_cast<uint32_t>(device.GetTargetType()), 0u);
    EXPECT_EQ(device.GetVendor(), "");
    EXPECT_STREQ(device.GetClassName(), "Image::DeviceInfoEditorBase");
    EXPECT_STREQ(Image::ImageTargets(DeviceAt(node)).GetClassName(), "Image::DeviceInfoEditorBase");
}

TEST(Devices, EnumerationsKeepAnyNumber) {
    const NodePtr node = NewDeviceNode();
    Image::DeviceInfo device(DeviceAt(node));
    device.SetMediaState(static_cast<Image::media_state>(99));
    device.SetIntest(static_cast<Image::testOptions>(0));
    device.SetMedia(static_cast<block_device::targetMedia>(0xFFFFFFFFu));
    EXPECT_EQ(static_cast<uint32_t>(device.GetMediaState()), 99u);
    EXPECT_EQ(static_cast<uint32_t>(device.GetIntest()), 0u);
    EXPECT_EQ(static_cast<uint32_t>(device.GetMedia()), 0xFFFFFFFFu);
}

TEST(Devices, SetDeviceStoresTheAddressAndTrimsOnlyTrailingBlanks) {
    struct Row {
        std::string inquiry;
        std::string vendor, product, version;
    };
    const Row rows[] = {
        {Inquiry("ABCD    ", "DVD-RW DRIVE    ", "1.0 "), "ABCD", "DVD-RW DRIVE", "1.0"},
        {Inquiry("        ", "                ", "    "), "", "", ""},
        {Inquiry("ABCDEFGH", "0123456789ABCDEF", "WXYZ"), "ABCDEFGH", "0123456789ABCDEF", "WXYZ"},
        {Inquiry(" LEAD   ", "  A  B          ", " 1  "), " LEAD", "  A  B", " 1"},
        // A NUL is not a blank: it stops the trimming and stays in the text.
        {Inquiry("AB\0     ", "P \0             ", "1\0  "), std::string("AB\0", 3), std::string("P \0", 3),
         std::string("1\0", 2)},
        // Bytes of any value are stored as given.
        {Inquiry("\xff\x80\x01\x7f    ", "\xe9t\xe9             ", "\x90\x91  "), "\xff\x80\x01\x7f",
         "\xe9t\xe9", "\x90\x91"},
    };
    for (const Row& row : rows) {
        const NodePtr node = NewDeviceNode();
        Image::ImageTargets target(DeviceAt(node));
        block_device::device_address address;
        address.kind = 5;
        address.hostAdapter = 3;
        address.target = 200;
        address.lun = 7;
        target.SetDevice(address, InquiryBytes(row.inquiry));
        EXPECT_EQ(target.GetVendor(), row.vendor);
        EXPECT_EQ(target.GetProduct(), row.product);
        EXPECT_EQ(target.GetVersion(), row.version);
        EXPECT_EQ(target.GetTransportId(), 5u);
        EXPECT_EQ(target.GetBus(), 3u);
        EXPECT_EQ(target.GetTarget(), 200u);
        EXPECT_EQ(target.GetLun(), 7u);
    }
}

TEST(Devices, AddressFieldsWidenWithoutSignAndAreCutOnTheWayBack) {
    const NodePtr node = NewDeviceNode();
    Image::ImageTargets target(DeviceAt(node));
    block_device::device_address address;
    address.kind = -1;
    address.hostAdapter = -2; // 0xFFFE as a 16-bit field
    address.target = 255;
    address.lun = 0;
    target.SetDevice(address, nullptr); // no inquiry data: empty texts
    EXPECT_EQ(target.GetBus(), 0xFFFEu);
    EXPECT_EQ(target.GetTransportId(), 0xFFFFFFFFu);
    EXPECT_EQ(target.GetVendor(), "");

    target.SetBus(0x12345);
    target.SetTarget(0x1FF);
    target.SetLun(0x10A);
    target.SetTransportId(7);
    block_device::device_address back;
    target.GetDeviceAddress(back);
    EXPECT_EQ(back.kind, 7);
    EXPECT_EQ(static_cast<uint16_t>(back.hostAdapter), 0x2345u);
    EXPECT_EQ(back.target, 0xFFu);
    EXPECT_EQ(back.lun, 0x0Au);
}

TEST(Devices, RecursiveBindingCreatesNothingAndReachesEveryTrack) {
    const NodePtr bare = NewDeviceNode();
    Image::DeviceInfoEditorBase::kSchema.BindSchema(bare->AsMultiNode(), 8);
    EXPECT_EQ(FieldKey::FindSubtree(Image::DeviceInfoKeys::media_info, *bare), nullptr);
    EXPECT_EQ(FieldKey::FindArray(Image::DeviceInfoKeys::supportedSpeeds, *bare), nullptr);

    const NodePtr node = ParseDevice(R"(Atg = {
        supportedSpeeds = [ Asp = { speed = 4; }, Bsp = { speed = 8; } ];
        media_info = { media_present = true; MediaContents = { num_tracks = 2;
            session_info = { disc_sessions = [ Adisc_session = { session_number = 1; } ]; };
            track_rzone = [ Ainfo = { rzone_number = 1; }, Binfo = { free_blocks = 99; } ]; }; };
    })");
    Image::DeviceInfoEditorBase::kSchema.BindSchema(node->AsMultiNode(), 8);
    const AVTree* media = FieldKey::FindSubtree(Image::DeviceInfoKeys::media_info, *node);
    ASSERT_NE(media, nullptr);
    EXPECT_TRUE(media->HasStaticContainer());
    const AVTree* contents = FieldKey::FindSubtree(Image::PhysicalMediaKeys::MediaContents, *media);
    ASSERT_NE(contents, nullptr);
    EXPECT_TRUE(contents->HasStaticContainer());
    EXPECT_EQ(FieldKey::Get<uint32_t>(Image::MediaContentsKeys::num_tracks, *contents), 2u);
    const AVTreeArray* tracks = FieldKey::FindArray(Image::MediaContentsKeys::track_rzone, *contents);
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(tracks->ChildCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        AVTreeRef element;
        tracks->GetChildRef(i, element);
        EXPECT_TRUE(element.AsMultiNode()->HasStaticContainer()) << i;
    }
    const AVTree* sessions = FieldKey::FindSubtree(Image::MediaContentsKeys::session_info, *contents);
    ASSERT_NE(sessions, nullptr);
    const AVTreeArray* list = FieldKey::FindArray(Image::session_infoKeys::disc_sessions, *sessions);
    ASSERT_NE(list, nullptr);
    AVTreeRef session;
    list->GetChildRef(0, session);
    EXPECT_TRUE(session.AsMultiNode()->HasStaticContainer());

    Image::DeviceInfo device(DeviceAt(node));
    Image::SupportedSpeedsEditorArray speeds = device.GetSupportedSpeeds();
    ASSERT_EQ(speeds.GetCount(), 2u);
    EXPECT_TRUE(speeds.GetAt(1).GetNode()->HasStaticContainer());
    EXPECT_EQ(speeds.GetAt(1).GetSpeed(), 8u);
}

TEST(Devices, FactoryAnswersSpeedsPrototypeOnlyForOneElement) {
    RegisterImageEditorPrototypes();
    const SchemaClass& schema = Image::DeviceInfoEditorBase::kSchema;
    EXPECT_NE(dynamic_cast<const Image::SupportedSpeedsEditor*>(schema.FindEditor("supportedSpeeds/Asp")),
              nullptr);
    const char* nullPaths[] = {
        "supportedSpeeds",
        "supportedSpeeds/Asp/speed",
        "speed",
        "media_info",
        "media_info/MediaContents",
        "media_info/MediaContents/track_rzone",
        "media_info/MediaContents/track_rzone/Ainfo",
        "media_info/MediaContents/session_info",
        "media_info/MediaContents/session_info/disc_sessions",
        "media_info/MediaContents/session_info/disc_sessions/Adisc_session",
        "media_info/media_present",
    };
    for (const char* path : nullPaths) EXPECT_EQ(schema.FindEditor(path), nullptr) << path;
}

TEST(Devices, AfterRegistrationTheDevicePrototypeIsTheSinksDeviceInfo) {
    RegisterImageEditorPrototypes();
    const EditorBase* prototype = Image::DeviceInfoEditorBase::kSchema.GetPrototype();
    ASSERT_NE(prototype, nullptr);
    EXPECT_NE(dynamic_cast<const Image::DeviceInfo*>(prototype), nullptr);
    EXPECT_EQ(dynamic_cast<const Image::ImageTargets*>(prototype), nullptr);
    EXPECT_NE(dynamic_cast<const Image::SupportedSpeedsEditor*>(
                  Image::SupportedSpeedsEditorBase::kSchema.GetPrototype()),
              nullptr);
    // The targets' registration alone leaves an ImageTargets in that slot.
    Image::RegisterImageTargetsPrototypes();
    EXPECT_NE(dynamic_cast<const Image::ImageTargets*>(Image::DeviceInfoEditorBase::kSchema.GetPrototype()),
              nullptr);
    RegisterImageEditorPrototypes();
}

} // namespace
