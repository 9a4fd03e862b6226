// Whether a navigation domain plays video with line-21 captions of a field: the two per-domain flags
// a build hands to its stream readers.
#pragma once

#include <cstdint>

class LUArray;
class PGCArray;
class SRPArray;

// True when some PGC named by the search pointers (their "bpIDReference") has a video track with a
// segment carrying line-21 data of field `kind` (1 or 2; any other kind finds none). A name that
// names no PGC of the array counts as no video.
bool DomainHasVideoTrackOfKind(int32_t kind, PGCArray& pgcs, SRPArray& pointers);
// The same over the menu search pointers of every language unit of a menu domain.
bool DomainHasVideoTrackOfKind(int32_t kind, PGCArray& pgcs, LUArray& units);
