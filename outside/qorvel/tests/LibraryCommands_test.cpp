// The recording library's commands over a simulator that completes them on its own thread: each
// answer is read only once the simulator has let go of the command's block.
#include "outside/qorvel/Library.h"
#include "outside/qorvel/tests/SimTestSupport.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace qorvel::testing {
namespace {

class LibraryCommands : public SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        char pattern[] = "/tmp/qorvel-commands-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        SimulatorTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string folder_;
};

// Refused and good commands in turn, every one completed by the simulator's thread: the library
// waits for the block's completion event, so each call gives its own command's answer (a status
// read while the simulator still writes the block is a race that ThreadSanitizer reports).
TEST_F(LibraryCommands, ThreadedCompletionsGiveEachCommandItsOwnAnswer) {
    AddAdapter();
    RecorderConfig config;
    config.imagePath = folder_ + "/disc.img";
    ASSERT_GT(AddRecorder(0, 3, config), 0);
    SetCompletion(Completion::Threaded);
    CCdxCDReader reader(0, 3);
    for (int i = 0; i < 300; ++i) {
        const bool refuse = i % 3 == 0;
        if (refuse) {
            Fault notReady;
            notReady.opcode = 0x00; // TEST UNIT READY
            notReady.senseKey = 0x02;
            notReady.asc = 0x04;
            QueueFault(0, 3, notReady);
        }
        ASSERT_EQ(reader.Initialize(0), refuse ? 0 : 1) << "command " << i;
    }
}

} // namespace
} // namespace qorvel::testing
