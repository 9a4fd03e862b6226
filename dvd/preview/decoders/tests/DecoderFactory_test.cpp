// The decoder factory list: QuickTime first only when it starts with its BMP exporter, what a failed
// start undoes, and the factories' start, stop and instance handling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvd/preview/decoders/DecoderFactory.h"
#include "dvd/transcode/dshow/DirectShowDecoder.h"
#include "dvd/transcode/quicktime/QuickTimeDecoder.h"
#include "outside/quicktime/Startup.h"

namespace factorytest {

// Runs the process-wide factory list and single factories against a QuickTime whose start can be
// made to fail, and reads the log of start and stop calls to see what was done and in which order.
// Reset restores a working QuickTime with its BMP exporter and an empty log, before and after each
// test. TearDown destroys the factories before it resets, because stopping them can write to the
// log. The list and the instance outlive a test, so both have to be cleared there.
class DecoderFactoryList : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        DestroyDecoderFactories();
        SetDecoderInstance(nullptr);
        Reset();
    }
    static void Reset() {
        qt::SetBMPExporterPresentForTesting(true);
        qt::SetStartFailsForTesting(false, false);
        qt::ResetStartLogForTesting();
    }
    using Log = std::vector<std::string>;
};

// Tells the factory by its dynamic type; a null pointer gives false.
bool IsQuickTime(const DecoderFactory* factory) {
    return dynamic_cast<const QTDecoderFactory*>(factory) != nullptr;
}
bool IsDirectShow(const DecoderFactory* factory) {
    return dynamic_cast<const DSDecoderFactory*>(factory) != nullptr;
}

} // namespace factorytest

using factorytest::DecoderFactoryList;
using factorytest::IsDirectShow;
using factorytest::IsQuickTime;

TEST_F(DecoderFactoryList, QuickTimeComesFirstWithItsBmpExporter) {
    BuildDecoderFactories();
    ASSERT_EQ(DecoderFactories().size(), 2u);
    EXPECT_TRUE(IsQuickTime(DecoderFactories()[0].get()));
    EXPECT_TRUE(IsDirectShow(DecoderFactories()[1].get()));
    EXPECT_EQ(qt::StartLogForTesting(), (Log{"InitializeQTML", "EnterMovies"}));
    EXPECT_EQ(qt::QTMLStartsForTesting(), 1);
    // Destroying the list also stops what its factories started, last started first, and both
    // counts return to 0.
    DestroyDecoderFactories();
    EXPECT_TRUE(DecoderFactories().empty());
    EXPECT_EQ(qt::StartLogForTesting(),
              (Log{"InitializeQTML", "EnterMovies", "ExitMovies", "TerminateQTML"}));
    EXPECT_EQ(qt::QTMLStartsForTesting(), 0);
    EXPECT_EQ(qt::MoviesEntriesForTesting(), 0);
}

TEST_F(DecoderFactoryList, WithoutTheBmpExporterQuickTimeIsUndoneInReverse) {
    qt::SetBMPExporterPresentForTesting(false);
    BuildDecoderFactories();
    ASSERT_EQ(DecoderFactories().size(), 1u);
    EXPECT_TRUE(IsDirectShow(DecoderFactories()[0].get()));
    // Both starts are in the log, so the missing exporter is noticed only after QuickTime is
    // running, and both have to be undone. The factory is then left out and DirectShow moves up to
    // index 0.
    EXPECT_EQ(qt::StartLogForTesting(),
              (Log{"InitializeQTML", "EnterMovies", "ExitMovies", "TerminateQTML"}));
    EXPECT_EQ(qt::QTMLStartsForTesting(), 0);
    EXPECT_EQ(qt::MoviesEntriesForTesting(), 0);
}

// A call is logged even when it fails. In the first row nothing has started, so nothing is undone;
// in the second EnterMovies fails, so there is no ExitMovies, but the earlier InitializeQTML is
// still paired with TerminateQTML.
TEST_F(DecoderFactoryList, AFailedStartUndoesOnlyWhatStarted) {
    const struct {
        bool qtmlFails;
        bool moviesFail;
        Log log;
    } rows[] = {
        {true, false, {"InitializeQTML"}},
        {false, true, {"InitializeQTML", "EnterMovies", "TerminateQTML"}},
    };
    for (const auto& row : rows) {
        // The log grows across rows, so it is emptied before each one.
        qt::ResetStartLogForTesting();
        qt::SetStartFailsForTesting(row.qtmlFails, row.moviesFail);
        QTDecoderFactory factory;
        EXPECT_FALSE(factory.Initialize());
        EXPECT_EQ(qt::StartLogForTesting(), row.log);
        EXPECT_EQ(qt::QTMLStartsForTesting(), 0);
    }
}

TEST_F(DecoderFactoryList, ASecondInitializeDoesNotStartAgain) {
    QTDecoderFactory first;
    QTDecoderFactory second;
    EXPECT_TRUE(first.Initialize());
    // The started state is shared by the factories: the second call answers true without adding to
    // the log.
    EXPECT_TRUE(second.Initialize());
    EXPECT_EQ(qt::StartLogForTesting(), (Log{"InitializeQTML", "EnterMovies"}));
    // The starts are not counted per factory, so the first Terminate stops QuickTime for both and
    // the second adds nothing to the log.
    first.Terminate();
    second.Terminate(); // QuickTime is stopped already
    EXPECT_EQ(qt::StartLogForTesting(),
              (Log{"InitializeQTML", "EnterMovies", "ExitMovies", "TerminateQTML"}));
}

TEST_F(DecoderFactoryList, TerminatingAnUnstartedFactoryDoesNothing) {
    QTDecoderFactory factory;
    factory.Terminate();
    EXPECT_TRUE(qt::StartLogForTesting().empty());
    DSDecoderFactory directShow;
    EXPECT_TRUE(directShow.Initialize());
    directShow.Terminate();
}

TEST_F(DecoderFactoryList, InstanceReachesEveryFactoryAndItsDecoders) {
    BuildDecoderFactories();
    // Only the address of this local serves as the instance. It ends with the test body, and
    // TearDown then sets the instance back to null.
    int handle = 0;
    SetDecoderInstance(&handle);
    EXPECT_EQ(DecoderInstance(), &handle);
    std::unique_ptr<AVDecoderAPI> decoder;
    // CreateDecoder fills the caller's pointer and returns a reference to that same pointer, hence
    // the comparison of addresses.
    EXPECT_EQ(&DecoderFactories()[0]->CreateDecoder(decoder), &decoder);
    EXPECT_NE(dynamic_cast<QuickTimeDecoder*>(decoder.get()), nullptr);
    ASSERT_EQ(DecoderFactories().size(), 2u);
    EXPECT_NE(dynamic_cast<DirectShowDecoder*>(DecoderFactories()[1]->CreateDecoder(decoder).get()), nullptr);
    DecoderFactory base;
    EXPECT_TRUE(base.Initialize());
    // The pointer still holds the DirectShow decoder at this point, so a null result shows that
    // the base factory clears it and does not just leave it alone.
    EXPECT_EQ(base.CreateDecoder(decoder).get(), nullptr); // the base makes none
}

TEST_F(DecoderFactoryList, AddedFactoriesKeepTheirOrder) {
    AddDecoderFactory(std::make_unique<DSDecoderFactory>());
    // A null factory is dropped: three calls leave two entries, and the order of the others is
    // kept.
    AddDecoderFactory(nullptr);
    AddDecoderFactory(std::make_unique<QTDecoderFactory>());
    ASSERT_EQ(DecoderFactories().size(), 2u);
    EXPECT_TRUE(IsDirectShow(DecoderFactories()[0].get()));
    EXPECT_TRUE(IsQuickTime(DecoderFactories()[1].get()));
    DestroyDecoderFactories(); // the QuickTime factory never started: nothing to stop
    EXPECT_TRUE(qt::StartLogForTesting().empty());
}
