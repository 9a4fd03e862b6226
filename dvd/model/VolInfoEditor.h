// Editors of a project's volume information: the volume itself, its layer break and its ISO 9660
// primary volume descriptors, with the start-up registration of their prototypes.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/model/TextDataEditor.h"
#include "dvd/model/VolumeInfoSchemas.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/tree/editors/EditorArray.h"

// The volume's "layerBreak" node: where the layer break is wanted (read by the planner) and where
// it fell (written by the VIDEO_TS writer).
class LayerBreakEditor : public DravelCore::LayerBreakEditorBase {
public:
    LayerBreakEditor() noexcept = default;
    explicit LayerBreakEditor(const EditorLocator& locator) : LayerBreakEditorBase(locator) {}
    LayerBreakEditor(const LayerBreakEditor& other) = default;
    LayerBreakEditor& operator=(const LayerBreakEditor& other) = default;
    ~LayerBreakEditor() override;
    EditorBase* Clone() const override { return new LayerBreakEditor(*this); }
};

// One element of the volume's "ISO9660" set: the publisher identifier of the ISO 9660 volume.
class PrimaryVolumeDescriptorEditor : public DravelCore::PrimaryVolumeDescriptorEditorBase {
public:
    PrimaryVolumeDescriptorEditor() noexcept = default;
    explicit PrimaryVolumeDescriptorEditor(const EditorLocator& locator)
        : PrimaryVolumeDescriptorEditorBase(locator) {}
    PrimaryVolumeDescriptorEditor(const PrimaryVolumeDescriptorEditor& other) = default;
    PrimaryVolumeDescriptorEditor& operator=(const PrimaryVolumeDescriptorEditor& other) = default;
    ~PrimaryVolumeDescriptorEditor() override;
    EditorBase* Clone() const override { return new PrimaryVolumeDescriptorEditor(*this); }
};

// The "ISO9660" set of a volume (elements "PrimaryVolumeDescriptor", kept by unique name).
class PrimaryVolumeDescriptorSet : public EditorSet<PrimaryVolumeDescriptorEditor> {
public:
    PrimaryVolumeDescriptorSet() noexcept = default;
    explicit PrimaryVolumeDescriptorSet(const EditorLocator& locator)
        : EditorSet<PrimaryVolumeDescriptorEditor>(locator) {}
};

// The project root's "volInfo" node: project type, physical disc, master identifiers, volume name,
// DVD-ROM content, image script, layer break, image sizes and the disc's text data. A view: it owns
// nothing. The child getters create the child when it is absent (as a logged change), so a first
// read on a fresh project adds an empty child and gives the keys' defaults.
class VolInfoEditor : public DravelCore::VolInfoEditorBase {
public:
    VolInfoEditor() noexcept = default;
    explicit VolInfoEditor(const EditorLocator& locator) : VolInfoEditorBase(locator) {}
    VolInfoEditor(const VolInfoEditor& other) = default;
    VolInfoEditor& operator=(const VolInfoEditor& other) = default;
    ~VolInfoEditor() override;
    EditorBase* Clone() const override { return new VolInfoEditor(*this); }

    // Start-up, in order: the LayerBreak and PrimaryVolumeDescriptor prototypes, the "ISO9660" set
    // prototype, the VolInfo prototype, the "td" list prototype and the text-data kinds. A second
    // run replaces each prototype by an equal one.
    static void RegisterPrototypes();

    // `out` becomes the editor over "layerBreak".
    void GetLayerBreak(LayerBreakEditor& out);
    // The master identifier of layer 1 for 1, of layer 2 for any other number (0 included).
    std::string GetDiscMasterID(uint32_t layer) const;
    // The layer break's file name and logical block number ("" and 0 while none is stored).
    void GetLayerBreakLocation(std::string& fileName, uint32_t& logicalBlock);
    // `out` becomes the editor over "imageScript".
    void GetImageScript(Image::ImageScript& out);
    // `out` becomes the list editor over "TXTDT_LU" (elements "td").
    void GetTXTDT_LUArray(TextDataArray& out);
    // The "ISO9660" set (elements "PrimaryVolumeDescriptor").
    PrimaryVolumeDescriptorSet GetISO9660Set() { return PrimaryVolumeDescriptorSet(GetISO9660Node()); }
};
