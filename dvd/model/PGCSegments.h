// Visits every segment of a program chain: kept apart from the program chain's editor so that the
// files which include that editor do not also need the track and segment editors.
#pragma once

#include <cstdint>

#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"

// Calls `each` (a callable taking a SegmentEditor&) with every segment of every track of the program
// chain, tracks and segments in list order. Counts are read once: `each` must not add or remove
// tracks or segments.
template <class Each> void ForEachSegment(PGCEditor& pgc, Each&& each) {
    const uint32_t tracks = pgc.GetTrackCount();
    for (uint32_t t = 0; t < tracks; ++t) {
        TrackEditor track = pgc.GetTrackAt(t);
        const uint32_t segments = track.GetSegmentCount();
        for (uint32_t s = 0; s < segments; ++s) {
            SegmentEditor segment = track.GetSegmentAt(s);
            each(segment);
        }
    }
}
