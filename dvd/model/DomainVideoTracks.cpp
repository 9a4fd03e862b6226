// The line-21 video flags of a navigation domain.
#include "dvd/model/DomainVideoTracks.h"

#include "dvd/model/LUArray.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SRPArray.h"

bool DomainHasVideoTrackOfKind(int32_t kind, PGCArray& pgcs, SRPArray& pointers) {
    if (kind != 1 && kind != 2) return false;
    const uint32_t count = pointers.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        PGCEditor pgc = pgcs.FindByName(pointers.GetAt(i).GetBpIDReference());
        if (pgc.IsValid() && pgc.HasLine21Data(kind)) return true;
    }
    return false;
}

bool DomainHasVideoTrackOfKind(int32_t kind, PGCArray& pgcs, LUArray& units) {
    const uint32_t count = units.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        MenuSRPArray pointers = units.GetAt(i).GetLU_PGCI_SRPArray();
        if (DomainHasVideoTrackOfKind(kind, pgcs, pointers)) return true;
    }
    return false;
}
