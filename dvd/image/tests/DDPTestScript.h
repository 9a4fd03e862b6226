// Test support of the DDP tests: an image script of a master as its own document, with the edits
// the package and target tests make.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/image/ddp/DDPPackage.h"
#include "dvd/platform/devices/Device.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/schemas/image/MasterOptions.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/UndoLog.h"

namespace ddptest {

// An image script as its own document: a file sink, 12 cm, one side, one layer, all regions.
class DDPScript {
public:
    DDPScript() {
        Image::ImageScript::RegisterPrototypes();
        Image::ImageScriptEditorBase::kSchema.BindSchema(root->AsMultiNode(), 0);
        Sink().SetPathName("C:\\master");
        Image::MasterOptions master = Master();
        master.SetLayerCount(1);
        master.SetSideCount(1);
        master.SetDiscSide(DDPMasterDefs::eDiscSide(1));
        master.SetDiscSize(DDPMasterDefs::eDiscDiameter(2));
        master.SetPlayableRegions(0); // every region (the key's default excludes regions 7 and 8)
        Info().SetSectorSize(2048);
    }

    Image::ImageScript Script() {
        return Image::ImageScript(EditorLocator{root->AsMultiNode(), root->AsMultiNode(), accessor, nullptr});
    }
    Image::ImageSink Sink() {
        Image::ImageSink sink;
        Script().GetSink(sink);
        return sink;
    }
    Image::MasterOptions Master() {
        Image::ImageOptions options;
        Script().GetOptions(options);
        Image::MasterOptions master;
        options.GetMaster(master);
        return master;
    }
    Image::ImageInfo Info() {
        Image::ImageInfo info;
        Script().GetInfo(info);
        return info;
    }
    void AddFile(uint32_t cssType, bool headers) {
        Image::ImageAdditions additions;
        Script().GetAdditions(additions);
        Image::FileInfo record = additions.Append();
        record.SetName("VTS_01_1.VOB");
        record.SetCssType(static_cast<Image::ProtectionSystemTypes>(cssType));
        record.SetHasSectorHeaders(headers);
    }
    void SetSectors(uint64_t sectors, uint32_t sectorBytes = 2048) {
        Info().SetTransferByteCount(sectors * sectorBytes);
    }
    void AddVobRows(int rows) {
        Image::VobTableArray table = Info().GetVobTable();
        for (int i = 0; i < rows; ++i) {
            Image::VobTable row = table.Append();
            row.SetVTSNumber(1);
            row.SetVCPRMAI(0);
            row.SetStartAddress(0x30000 + 16 * i);
            row.SetEndAddress(0x3000F + 16 * i);
        }
    }
    void SetTwoLayers(uint32_t layer0Sectors, uint64_t totalSectors, bool opposite) {
        Image::MasterOptions master = Master();
        master.SetLayerCount(2);
        Image::LayerOptions layers;
        master.GetLayers(layers);
        layers.SetIsOppositeTrackPath(opposite);
        Info().SetFirstLayerSectorCount(layer0Sectors);
        SetSectors(totalSectors);
    }

    // The sink names the drive at (bus 0, target) of the recording module's transport.
    void SetDeviceSink(int target) {
        Sink().SetPathName("");
        Image::DeviceInfo device;
        Sink().GetDevice(device);
        device.SetTransportId(uint32_t(block_device::kTransportOstrel));
        device.SetBus(0);
        device.SetTarget(uint32_t(target));
        device.SetLun(0);
    }

    NodePtr root{new AVTree(InternName("ImageScript"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
};

// The package of the script as the imager fills it.
inline std::unique_ptr<DVD_DDPPackage> FilledPackage(DDPScript& doc) {
    auto package = std::make_unique<DVD_DDPPackage>(nullptr);
    Image::ImageScript script = doc.Script();
    package->FillFromScript(script);
    return package;
}

} // namespace ddptest
