// The probe effect module in Debian's Ardour, whose plug-in scanner loads it as any effect of others
// and prints what it learnt from the record and the dispatcher.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "outside/vst2/ArdourHosts.h"

namespace {

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CORVANE_THREAD_SANITIZER 1
#endif
#endif

TEST(OutsideHosts, ArdoursScannerReadsTheProbe) {
#ifdef CORVANE_THREAD_SANITIZER
    // The scanner crashes with the ThreadSanitizer runtime preloaded; the AddressSanitizer build runs it.
    GTEST_SKIP() << "outside hosts run in the AddressSanitizer build";
#endif
    vst2::ArdourRun run;
    run.home = vst2::MakeTemporaryFolder();
    ASSERT_FALSE(run.home.empty());
    run.preload = CORVANE_SANITIZER_RUNTIME;
    const std::string output = vst2::ScanWithArdour(PLUGIN_FRAMEWORKPROBE, run);
    std::system(("rm -rf " + run.home).c_str());
    EXPECT_NE(output.find("Found Plugin"), std::string::npos) << output;
    const int32_t id = ('C' << 24) | ('v' << 16) | ('F' << 8) | 'p';
    for (const std::string& field :
         {"id=\"" + std::to_string(id) + "\"", std::string("name=\"FrameworkProbe\""),
          std::string("creator=\"Orvelle\""), std::string("category=\"Restoration\""),
          std::string("n_inputs=\"1\""), std::string("n_outputs=\"1\""),
          std::string("can_process_replace=\"1\""), std::string("has_editor=\"0\"")})
        EXPECT_NE(output.find(field), std::string::npos) << field << "\n" << output;
}

} // namespace
