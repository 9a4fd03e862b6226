// Frame retrieval through the frame cache, with a counting extractor over a real imported clip: cache
// hits, re-extraction of a too-small picture, unbound caches, frame -1, scaling into a sized target,
// the picture size of streams, and the one extraction lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dvd/files/FrameCache.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/operations/engine/MediaImport.h"
#include "dvd/operations/tests/DecoderSetProject.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/platform/streams/pixmaps/PixmapUtilities.h"
#include "dvd/session/engine/FrameRetrieval.h"
#include "dvd/session/streams/SourceMediaImporter.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"

namespace frame_retrieval_test {

// Extracts a picture of one colour, `side` x `side` / 2 or the wanted size, and counts the calls and
// the most calls ever inside Extract at once.
class CountingRetriever : public DREditorMacros::FrameRetriever {
public:
    void Extract(DVDStream&, double, CWinDecoders&, WinPIPixmap& target, uint32_t,
                 const PixelPoint* size) override {
        const int inside = ++inside_;
        if (inside > most) most = inside;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const int32_t w = size != nullptr ? size->x : side;
        const int32_t h = size != nullptr ? size->y : side / 2;
        target.Allocate(w, h, 24, nullptr, false, false);
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* row = target.GetRowAddress(uint16_t(y));
            for (int32_t x = 0; x < w; ++x) {
                row[3 * x] = 10;
                row[3 * x + 1] = 20;
                row[3 * x + 2] = 200;
            }
        }
        ++calls;
        --inside_;
    }
    std::atomic<int> calls{0};
    std::atomic<int> most{0};
    int32_t side = 40;

private:
    std::atomic<int> inside_{0};
};

class FrameRetrievalTest : public decoderproject::DecoderSetProjectTest {
protected:
    void SetUp() override {
        DecoderSetProjectTest::SetUp();
        ImportClip("1", "");
        stream_ = clip;
        node_ = NodePtr(new AVTree(InternName("Cache")));
        cache_ = TesmarCacheEditor(EditorLocator{node_->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
        TesmarCacheSettings s;
        s.baseFolder = FileSpec(File("cache"));
        s.referenceFolder = FileSpec(Folder());
        s.fileExtension = ".bmp";
        s.minDisk = 1u << 20;
        s.maxDisk = 1u << 24;
        s.minRam = 1u << 20;
        s.maxRam = 1u << 24;
        cache_.Initialize(s);
    }
    void TearDown() override {
        cache_.KillCleanupThread();
        cache_ = TesmarCacheEditor();
        node_.Reset();
        stream_.Reset();
        DecoderSetProjectTest::TearDown();
    }
    void Retrieve(double seconds, WinPIPixmap& target, TesmarCacheEditor* cache,
                  const PixelPoint* size = nullptr, const PixelRect* rect = nullptr) {
        retriever_.Retrieve(stream_, seconds, decoders_, cache, target, 0, size, rect);
    }
    static uint8_t RedAt(WinPIPixmap& picture, int32_t x, int32_t y) {
        return picture.GetRowAddress(uint16_t(y))[3 * x + 2];
    }

    CountingRetriever retriever_;
    CWinDecoders decoders_;
    DVDStream stream_;
    NodePtr node_;
    TesmarCacheEditor cache_;
};

TEST_F(FrameRetrievalTest, TheCacheServesWhatWasExtracted) {
    WinPIPixmap first;
    Retrieve(0.5, first, &cache_);
    EXPECT_EQ(retriever_.calls, 1);
    const uint32_t frame = 12; // 0.5 s at 25 frames per second
    ASSERT_TRUE(stream_.HasFrameCacheRef(frame));
    const std::string id = stream_.GetFrameCacheID(frame);
    EXPECT_TRUE(cache_.Contains(id));

    WinPIPixmap again;
    Retrieve(0.5, again, &cache_);
    EXPECT_EQ(retriever_.calls, 1); // a hit decodes nothing
    EXPECT_EQ(again.GetWidth(), 40);
    EXPECT_EQ(RedAt(again, 3, 3), 200);

    // The cached 40 x 20 is smaller than 160 x 120: extracted again, the new ID replaces the old.
    const PixelPoint size{160, 120};
    WinPIPixmap bigger;
    Retrieve(0.5, bigger, &cache_, &size);
    EXPECT_EQ(retriever_.calls, 2);
    EXPECT_NE(stream_.GetFrameCacheID(frame), id);
    EXPECT_EQ(bigger.GetWidth(), 160);

    // Time -1 is frame -1.
    WinPIPixmap none;
    Retrieve(-1.0, none, &cache_);
    EXPECT_TRUE(stream_.HasFrameCacheRef(0xFFFFFFFFu));
}

TEST_F(FrameRetrievalTest, AnUnboundCacheExtractsEveryTimeAndStoresNothing) {
    TesmarCacheEditor unbound;
    for (TesmarCacheEditor* cache : {static_cast<TesmarCacheEditor*>(nullptr), &unbound}) {
        WinPIPixmap picture;
        Retrieve(0.2, picture, cache);
    }
    EXPECT_EQ(retriever_.calls, 2);
    EXPECT_FALSE(stream_.HasFrameCacheRef(5));
}

TEST_F(FrameRetrievalTest, ASizedTargetGetsThePictureScaledIntoItsAreaOrTheRectangle) {
    WinPIPixmap whole(30, 16, 24);
    Retrieve(0.0, whole, nullptr);
    EXPECT_EQ(whole.GetWidth(), 30);
    EXPECT_EQ(RedAt(whole, 0, 0), 200);
    EXPECT_EQ(RedAt(whole, 29, 15), 200);

    WinPIPixmap part(30, 16, 24);
    const PixelRect rect{10, 4, 8, 6};
    Retrieve(0.0, part, nullptr, nullptr, &rect);
    EXPECT_EQ(RedAt(part, 12, 6), 200);
    EXPECT_EQ(RedAt(part, 2, 2), 0);
    EXPECT_EQ(RedAt(part, 25, 12), 0);
}

TEST_F(FrameRetrievalTest, PictureSizesAndFrameIndexes) {
    uint16_t w = 1;
    uint16_t h = 1;
    GetStreamPictureSize(stream_, w, h);
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 480);
    DVDSession session = clipMgr->GetSession();
    DVDStream subpicture;
    session.AddStream(2, 0x40001, subpicture);
    GetStreamPictureSize(subpicture, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(FrameIndexAtTicks(stream_, kRetrievalTicksPerSecond), 25);
    EXPECT_EQ(FrameIndexAtTicks(stream_, kRetrievalTicksPerSecond / 25 - 1), 0);
}

// The project tree serves one thread at a time, so the threads ask for frame -1 without a cache:
// nothing but the extraction runs, and it runs for one thread at a time.
TEST_F(FrameRetrievalTest, ExtractionRunsUnderOneLock) {
    auto run = [this] {
        for (int i = 0; i < 8; ++i) {
            WinPIPixmap picture;
            Retrieve(-1.0, picture, nullptr);
        }
    };
    std::thread a(run);
    std::thread b(run);
    a.join();
    b.join();
    EXPECT_EQ(retriever_.calls, 16);
    EXPECT_EQ(retriever_.most, 1);
}

} // namespace frame_retrieval_test

namespace frame_retrieval_test {

// The real frame retriever: the decoded frame, then the same picture from the cache.
TEST_F(FrameRetrievalTest, RealFramesComeBackFromTheCacheUnchanged) {
    WinPIPixmap decoded;
    DREditorMacros::RetrieveStreamImage(stream_, 0.48, decoders_, &cache_, decoded);
    ASSERT_EQ(decoded.GetWidth(), 720);
    ASSERT_EQ(std::abs(decoded.GetHeight()), 480);
    ASSERT_TRUE(stream_.HasFrameCacheRef(12));
    WinPIPixmap cached;
    WinPIPixmapUtils::LoadFromCache(cache_, stream_.GetFrameCacheID(12), cached);
    ASSERT_EQ(cached.GetWidth(), 720);
    for (int32_t y : {0, 239, 479})
        EXPECT_EQ(
            0, std::memcmp(cached.GetRowAddress(uint16_t(y)), decoded.GetRowAddress(uint16_t(y)), 720 * 3));
}

} // namespace frame_retrieval_test

namespace poster_search_test {

// Each reading of the clock jumps 6 s: every try overruns the search budget.
uint64_t g_posterNow = 0;
uint64_t JumpingClock() {
    return g_posterNow += 6000;
}

class PosterSearchTest : public decoderproject::DecoderSetProjectTest {
protected:
    void TearDown() override {
        SetMillisecondsFunction(nullptr);
        DecoderSetProjectTest::TearDown();
    }
    // Black for the first `blackSeconds`, the test pattern after it, 2.4 s in all (GOPs start every
    // 0.48 s).
    void ImportPoster(const std::string& blackSeconds) {
        ImportClip("2.4", "-vf \"drawbox=color=black:t=fill:enable='lt(t," + blackSeconds + ")'\"");
    }
    CWinDecoders decoders_;
};

TEST_F(PosterSearchTest, TheFirstVariedPictureIsChosen) {
    ImportPoster("1");
    WinPIPixmap picture;
    double chosen = -1.0;
    DREditorMacros::FindPosterFrame(clip, 0.0, decoders_, nullptr, picture, chosen);
    // The tries step by 0.33 s; those at 0 and 0.33 s decode GOPs that start in the black second,
    // and by 1.65 s the GOP at 1.44 s shows the pattern. The try before the chosen one was flat.
    const double tries = chosen / 0.33;
    EXPECT_NEAR(tries, std::round(tries), 1e-9);
    EXPECT_GE(chosen, 0.66 - 1e-9);
    EXPECT_LE(chosen, 1.65 + 1e-9);
    WinPIPixmap before;
    DREditorMacros::RetrieveStreamImage(clip, chosen - 0.33, decoders_, nullptr, before);
    EXPECT_LT(PixmapGetColourDeviation(&before), 33.0);
    EXPECT_GE(PixmapGetColourDeviation(&picture), 33.0);
}

TEST_F(PosterSearchTest, NothingVariedGivesTimeZeroWithoutPassingTheEnd) {
    ImportPoster("3");
    WinPIPixmap picture;
    double chosen = -1.0;
    // 45 tries, the later ones clamped to the 2.4 s duration: none asks past the end (-19901).
    DREditorMacros::FindPosterFrame(clip, 0.0, decoders_, nullptr, picture, chosen);
    EXPECT_EQ(chosen, 0.0);
    EXPECT_EQ(picture.GetWidth(), 720);
    EXPECT_LT(PixmapGetColourDeviation(&picture), 33.0);
}

TEST_F(PosterSearchTest, TheBudgetIsReadFromTheMillisecondClock) {
    ImportPoster("1");
    SetMillisecondsFunction(JumpingClock);
    WinPIPixmap picture;
    double chosen = -1.0;
    DREditorMacros::FindPosterFrame(clip, 0.0, decoders_, nullptr, picture, chosen);
    EXPECT_EQ(chosen, 0.0); // one try, black, then out of budget
    EXPECT_EQ(picture.GetWidth(), 720);
}

} // namespace poster_search_test
