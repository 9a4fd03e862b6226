// Image sink: defaults, the output file, device selection by copy, the device address.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/undo/UndoLog.h"
#include "dvd/vocabulary/ImageSinkKeys.h"

namespace {

// An image script as its own document, bound as a read script is, edits recorded in an undo log.
class SinkDoc : public ::testing::Test {
protected:
    SinkDoc() { Image::ImageScriptEditorBase::kSchema.BindSchema(root->AsMultiNode(), 0); }
    Image::ImageScript Script() {
        return Image::ImageScript(EditorLocator{root->AsMultiNode(), root->AsMultiNode(), accessor, nullptr});
    }
    Image::ImageSink Sink() {
        Image::ImageSink sink;
        Script().GetSink(sink);
        return sink;
    }

    NodePtr root{new AVTree(InternName("ImageScript"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
};

TEST_F(SinkDoc, NewSinkAnswersItsDefaults) {
    Image::ImageSink sink = Sink();
    EXPECT_TRUE(sink.GetNode()->HasStaticContainer());
    EXPECT_EQ(sink.GetCopies(), 1u);
    EXPECT_TRUE(FieldKey::Get<bool>(Image::ImageSinkKeys::is_segmented, *sink.GetNode()));
    EXPECT_EQ(sink.GetPathName(), "");
    EXPECT_FALSE(sink.HasPathName());
    EXPECT_TRUE(sink.IsPathNameEmpty());
    EXPECT_EQ(sink.GetCapacity(), 0u);
    EXPECT_EQ(sink.GetEntry(), 0u);
    EXPECT_STREQ(sink.GetClassName(), "Image::ImageSinkEditorBase");
    sink.SetIsSegmented(false);
    EXPECT_FALSE(FieldKey::Get<bool>(Image::ImageSinkKeys::is_segmented, *sink.GetNode()));
}

TEST_F(SinkDoc, CapacityKeepsSixtyFourBits) {
    Image::ImageSink sink = Sink();
    const uint64_t nineGB = 9ull * 1000 * 1000 * 1000;
    sink.SetCapacity(nineGB);
    EXPECT_EQ(sink.GetCapacity(), nineGB);
}

TEST_F(SinkDoc, CopyDeviceFromTakesTheAddressAndInquiryTextsOnly) {
    Image::ImageTargetArray targets;
    Script().GetTargets(targets);
    Image::ImageTargets chosen = targets.AppendNew();
    EXPECT_EQ(chosen.GetName(), "Atg");
    chosen.SetTransportId(7);
    chosen.SetBus(2);
    chosen.SetTarget(3);
    chosen.SetLun(1);
    chosen.SetVendor("ABCD");
    chosen.SetProduct("WRITER");
    chosen.SetVersion("1.00");
    chosen.SetSpeed(16);
    chosen.SetIntest(static_cast<Image::testOptions>(0));
    chosen.SetMediaState(static_cast<Image::media_state>(12));
    chosen.SetDriveName("T: WRITER");
    chosen.GetSupportedSpeeds().AppendNew().SetSpeed(4);

    Image::ImageSink sink = Sink();
    sink.SetPathName("T:\\out");
    sink.SetIsFolder(true);
    sink.SetEntry(5);
    sink.CopyDeviceFrom(chosen);

    EXPECT_EQ(sink.GetPathName(), "");
    EXPECT_FALSE(sink.GetIsFolder());
    EXPECT_EQ(sink.GetEntry(), 0u);
    Image::DeviceInfo device;
    sink.GetDevice(device);
    EXPECT_EQ(device.GetTransportId(), 7u);
    EXPECT_EQ(device.GetBus(), 2u);
    EXPECT_EQ(device.GetTarget(), 3u);
    EXPECT_EQ(device.GetLun(), 1u);
    EXPECT_EQ(device.GetVendor(), "ABCD");
    EXPECT_EQ(device.GetProduct(), "WRITER");
    EXPECT_EQ(device.GetVersion(), "1.00");
    EXPECT_EQ(device.GetSpeed(), 0u);
    EXPECT_EQ(static_cast<uint32_t>(device.GetIntest()), 1u);
    EXPECT_EQ(static_cast<uint32_t>(device.GetMediaState()), 0u);
    EXPECT_EQ(device.GetDriveName(), "");
    EXPECT_EQ(FieldKey::FindArray(Image::DeviceInfoKeys::supportedSpeeds, *device.GetNode()), nullptr);

    block_device::device_address address;
    sink.GetDeviceAddress(address);
    EXPECT_EQ(address.kind, 7);
    EXPECT_EQ(address.hostAdapter, 2);
    EXPECT_EQ(address.target, 3u);
    EXPECT_EQ(address.lun, 1u);
}

TEST_F(SinkDoc, SetFileSpecAfterASelectionEmptiesTheDevice) {
    Image::ImageTargetArray targets;
    Script().GetTargets(targets);
    Image::ImageTargets chosen = targets.AppendNew();
    chosen.SetTransportId(6);
    chosen.SetVendor("ABCD");
    Image::ImageSink sink = Sink();
    sink.CopyDeviceFrom(chosen);
    sink.SetEntry(9);

    sink.SetFileSpec(FileSpec());
    EXPECT_EQ(sink.GetEntry(), 0u);
    EXPECT_EQ(sink.GetPathName(), "");
    Image::DeviceInfo device;
    sink.GetDevice(device);
    EXPECT_EQ(device.GetTransportId(), 1u); // the default again
    EXPECT_EQ(device.GetVendor(), "");

    block_device::device_address address;
    sink.GetDeviceAddress(address);
    EXPECT_EQ(address.kind, 1);
    EXPECT_EQ(address.hostAdapter, 0);
}

TEST_F(SinkDoc, GetDeviceAddressCutsEachKeyToItsField) {
    Image::ImageSink sink = Sink();
    Image::DeviceInfo device;
    sink.GetDevice(device);
    device.SetBus(0x10001);
    device.SetTarget(0x100);
    device.SetLun(0x1FF);
    block_device::device_address address;
    sink.GetDeviceAddress(address);
    EXPECT_EQ(address.hostAdapter, 1);
    EXPECT_EQ(address.target, 0u);
    EXPECT_EQ(address.lun, 0xFFu);
}

TEST_F(SinkDoc, SetDeviceCopiesEveryKey) {
    Image::ImageTargetArray targets;
    Script().GetTargets(targets);
    Image::ImageTargets chosen = targets.AppendNew();
    chosen.SetSpeed(16);
    chosen.SetVendor("ABCD");
    Image::ImageSink sink = Sink();
    sink.SetDevice(chosen);
    Image::DeviceInfo device;
    sink.GetDevice(device);
    EXPECT_EQ(device.GetSpeed(), 16u);
    EXPECT_EQ(device.GetVendor(), "ABCD");
}

// The output on drive T:, mapped onto a temporary folder.
class SinkOnDrive : public filespectest::FileSpecDrive {
protected:
    Image::ImageSink SinkOver(const NodePtr& node) {
        return Image::ImageSink(
            EditorLocator{node->AsMultiNode(), node->AsMultiNode(), AVUndoAccessor(), nullptr});
    }
};

TEST_F(SinkOnDrive, TheOutputPathRoundTrips) {
    std::ofstream(Host() / "image.iso") << "x";
    const NodePtr node(new AVTree(InternName("sink")));
    Image::ImageSink sink = SinkOver(node);
    const FileSpec image("T:\\image.iso");
    ASSERT_TRUE(image.Exists());
    sink.SetFileSpec(image);
    EXPECT_EQ(sink.GetPathName(), image.GetPath());
    EXPECT_TRUE(sink.HasPathName());
    FileSpec out;
    sink.GetFileSpec(out);
    EXPECT_TRUE(out.Exists());
    EXPECT_EQ(out.GetPath(), image.GetPath());
}

TEST_F(SinkOnDrive, AStoredEntryNumberNamesNothing) {
    std::ofstream(Host() / "image.iso") << "x";
    const NodePtr node(new AVTree(InternName("sink")));
    Image::ImageSink sink = SinkOver(node);
    sink.SetPathName("T:\\image.iso");
    const uint32_t entries[] = {1u, 0xDEADBEEFu, 0xFFFFFFFFu};
    for (const uint32_t entry : entries) {
        sink.SetEntry(entry); // as read from a document: never taken for an address
        FileSpec out("T:\\image.iso");
        sink.GetFileSpec(out);
        EXPECT_FALSE(out.IsSet()) << entry;
    }
}

TEST_F(SinkOnDrive, AnEmptyPathGivesAnUnsetSpecification) {
    const NodePtr node(new AVTree(InternName("sink")));
    const Image::ImageSink sink = SinkOver(node);
    FileSpec out("T:\\");
    sink.GetFileSpec(out);
    EXPECT_FALSE(out.Exists());
}

} // namespace
