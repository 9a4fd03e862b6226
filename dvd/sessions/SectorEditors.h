// Editors of the sector counts of an (S)VCD description: its "SearchSectors" and "TracksSectors" trees.
#pragma once

#include "dvd/model/SvcdModelSchemas.h"

// The sector range of the search file ("SearchSectors" of an "SVCD" node). Its `NoOfSectors`
// accessor also reads a "TracksSectors" node, whose table holds that key in the same slot.
class SearchSectorEditor : public DravelCore::SearchSectorsEditorBase {
public:
    SearchSectorEditor() noexcept = default;
    explicit SearchSectorEditor(const EditorLocator& locator) : SearchSectorsEditorBase(locator) {}
    SearchSectorEditor(const SearchSectorEditor& other) = default;
    SearchSectorEditor& operator=(const SearchSectorEditor& other) = default;
    ~SearchSectorEditor() override;
    EditorBase* Clone() const override { return new SearchSectorEditor(*this); }
};

// The sector range of the tracks file ("TracksSectors" of an "SVCD" node); written only.
class TracksSectorEditor : public DravelCore::TracksSectorsEditorBase {
public:
    TracksSectorEditor() noexcept = default;
    explicit TracksSectorEditor(const EditorLocator& locator) : TracksSectorsEditorBase(locator) {}
    TracksSectorEditor(const TracksSectorEditor& other) = default;
    TracksSectorEditor& operator=(const TracksSectorEditor& other) = default;
    ~TracksSectorEditor() override;
    EditorBase* Clone() const override { return new TracksSectorEditor(*this); }
};
