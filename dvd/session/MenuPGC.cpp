// The session file behind a menu program chain's menu track.
#include "dvd/session/MenuPGC.h"

#include <string>

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/vocabulary/TrackKeys.h"

namespace {

constexpr int32_t kMenuTrackKind = 4;

} // namespace

void MenuPGC::GetBackgroundSessionFile(PGCEditor& pgc, MenuCore::MenuEditor& out) {
    TrackEditor track = pgc.GetTrackOfType(kMenuTrackKind, 0);
    if (!track.IsValid() || track.GetSegmentCount() == 0) return;
    SegmentEditor segment = track.GetFirstSegment();
    // The reference is looked up, not made: a query leaves the project as it is.
    const EditorLocator ref = segment.FindChild(DravelCore::SegmentKeys::streamRef.GetName().Text());
    if (ref.node == nullptr) return;
    const std::string name = StreamRefEditor(ref).GetSFRef();
    if (name.empty()) return;
    DREditor root(EditorLocator{pgc.GetRoot(), pgc.GetRoot(), pgc.GetAccessor(), nullptr});
    if (!root.HasSessionFile(name)) return;
    const SFEditor entry = root.GetSessionFileByName(name);
    if (!entry.IsValid()) return;
    out = MenuCore::MenuEditor(EditorLocator{entry.GetNode(), entry.GetRoot(), entry.GetAccessor(), nullptr});
}
