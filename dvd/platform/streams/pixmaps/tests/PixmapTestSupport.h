// Engine-exception capture shared by the pixmap tests.
#pragma once

#include <gtest/gtest.h>

#include "dvd/tree/diagnostics/KV_X.h"

namespace pixmaptest {

// Calls fn and answers the engine exception it throws; fails the test when it throws none.
template <typename Fn> KV_X Thrown(Fn fn) {
    try {
        fn();
    } catch (const KV_X& error) {
        return error;
    }
    ADD_FAILURE() << "no engine exception";
    return KV_X();
}

} // namespace pixmaptest
