// The physical-image wrapper target: ownership, the sector-size check and the pass-through.
#include "dvd/image/targets/PhysicalTarget.h"

#include <gtest/gtest.h>

#include <memory>

#include "dvd/image/targets/DummyTarget.h"
#include "dvd/image/tests/ImagerScriptDoc.h"
#include "dvd/platform/streams/ThreadedStreams.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

TEST(PhysicalTarget, PassesTheImageToTheInnerTargetItOwns) {
    imagertest::ScriptDoc doc;
    auto owned = std::make_unique<DummyTarget>(doc.Sink(), nullptr, 40960);
    DummyTarget* inner = owned.get();
    PhysicalTarget target(doc.Sink(), std::move(owned), nullptr, 0x22000);
    EXPECT_EQ(target.GetInner(), inner);
    EXPECT_EQ(target.GetStartPSN(), 0x22000);
    target.BeginImage(10 * 2048, 0, 2048);
    EXPECT_EQ(target.GetDataSectorCount(), 10);
    target.Preroll(0, 0);
    EXPECT_TRUE(inner->IsDrainStarted());
    EXPECT_EQ(target.GetStream(), inner->GetStream());
    uint8_t sector[2048] = {};
    uint32_t written = 0;
    ASSERT_EQ(target.GetStream()->Write(sector, sizeof sector, &written), 0);
    target.EndImage();
    EXPECT_EQ(inner->GetDrain()->GetTotal(), 2048);
}

TEST(PhysicalTarget, OtherSectorSizesAndAMissingInnerTargetAreRefused) {
    imagertest::ScriptDoc doc;
    PhysicalTarget target(doc.Sink(), std::make_unique<DummyTarget>(doc.Sink(), nullptr, 40960), nullptr,
                          0x22000);
    for (const int32_t size : {2054, 2064, 0}) {
        try {
            target.BeginImage(4096, 0, size);
            ADD_FAILURE() << size;
        } catch (const KV_X& e) {
            EXPECT_EQ(e.GetDomain(), kDomainDVD);
            EXPECT_EQ(e.GetError(), 8938000);
            EXPECT_STREQ(e.what(), "PhysicalTarget works only with 2048-byte sectors");
        }
    }
    EXPECT_EQ(target.GetDataSectorCount(), 0);
    EXPECT_THROW(PhysicalTarget(doc.Sink(), nullptr, nullptr, 0x22000), KV_X);
}

} // namespace
