// Tests of the Nethrin string stand-in: kinds, order, usability and the life of an object.
#include "outside/nethrin/Nethrin.h"

#include <gtest/gtest.h>

namespace {

// Walks four strings from creation to their last Release, checking kinds, ordering, equality and
// the empty text made from null on the way. Live counts are compared with the value taken at the
// start, so strings held elsewhere do not matter.
TEST(NethrinStrings, KindsOrderAndLife) {
    const int64_t before = nethrin::LiveStrings();
    nethrin::NethrinString* shared = NethrinSharedString("logo");
    nethrin::NethrinString* plain = NethrinPlainStringOf("map");
    nethrin::NethrinString* empty = NethrinPlainString(nullptr);
    shared->AddRef();
    plain->AddRef();
    empty->AddRef();
    EXPECT_EQ(nethrin::LiveStrings(), before + 3);
    EXPECT_TRUE(shared->IsSharedKind());
    EXPECT_FALSE(plain->IsSharedKind());
    // "logo" sorts before "map" because 'l' is less than 'm', although the kinds differ.
    EXPECT_TRUE(shared->Less(*plain));
    EXPECT_FALSE(plain->Less(*shared));
    EXPECT_FALSE(shared->Less(*shared));
    EXPECT_EQ(shared->IsUsable(), 1);
    EXPECT_EQ(empty->IsUsable(), 0);
    EXPECT_STREQ(empty->Text(), "");
    nethrin::NethrinString* again = NethrinPlainString("logo");
    again->AddRef();
    EXPECT_TRUE(again->Equals(*shared));
    shared->AddRef();
    shared->Release();
    // The extra AddRef and Release take shared from 1 to 2 and back, so nothing is freed.
    EXPECT_EQ(nethrin::LiveStrings(), before + 4);
    for (nethrin::NethrinString* s : {shared, plain, empty, again}) s->Release();
    EXPECT_EQ(nethrin::LiveStrings(), before);
}

} // namespace
