// The (S)VCD formatter: its volume plan, the track generators the image's content streams read, the
// project queries of its build and the writing of the control files.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/platform/streams/CountedPtr.h"

class EditorBase;
class PGCEditor;
class SVCDTrackGenerator;
class SVCDVolumePlan;

// Lays out one (S)VCD. This least form knows its volume plan (not owned; may be null) and makes no
// track generators; the build derives the real formatter.
class CSVCDFormatter {
public:
    explicit CSVCDFormatter(SVCDVolumePlan* plan) noexcept : plan_(plan) {}
    CSVCDFormatter(const CSVCDFormatter&) = delete;
    CSVCDFormatter& operator=(const CSVCDFormatter&) = delete;
    virtual ~CSVCDFormatter();

    // Makes the generator of the MPEG track or segment file `name` and returns it in *out (which
    // it replaces); *out may come back empty when the formatter has no such file. This form:
    // always empty.
    virtual void MakeTrackGenerator(CountedPtr<SVCDTrackGenerator>* out, const std::string& name);
    SVCDVolumePlan* GetVolumePlan() const noexcept { return plan_; }

    // The index among the project's program chains of the first whose node name is the editor's; -1
    // when none is. Needs a plan.
    int32_t FindPGCIndex(const EditorBase& editor);
    // Whether the chain plays as a movie: its video's first segment is motion video (stream class
    // 0x1xxxx) or the chain is a dummy movie; otherwise its slideshow flag. A segment whose stream
    // cannot be opened raises the session-file manager's error, no stream object KV_X 'KVer' 1.
    bool IsMoviePGC(PGCEditor& pgc);
    // Writes the plan's control files of the volume's kind in their order: INFO, LOT, LOT_X (VCD),
    // ENTRIES, SEARCH and TRACKS (SVCD), PSD, PSD_X (VCD).
    void WriteControlFiles();

private:
    SVCDVolumePlan* plan_;
};

// The number of buttons of a menu chain (VMGM or VTSM): the items with a highlight layer of the menu
// behind its menu track; 0 for any other chain and for a menu without a menu session file.
uint32_t MenuButtonCount(PGCEditor& pgc);
