// Editors of the sector counts of an (S)VCD description: out-of-line destructors.
#include "dvd/sessions/SectorEditors.h"

SearchSectorEditor::~SearchSectorEditor() = default;

TracksSectorEditor::~TracksSectorEditor() = default;
