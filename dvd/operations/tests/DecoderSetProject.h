// A test project in the working folder with the real decoder set registered: COM, the filter-graph
// classes and the decoder factories, and the session hook that describes media through the set.
#pragma once

#include "dvd/files/FileSpec.h"
#include "dvd/preview/decoders/DecoderFactory.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/session/SessionHooks.h"
#include "dvd/session/tests/SessionFilesSupport.h"
#include "outside/com/Com.h"
#include "outside/dshow/Graph.h"

namespace decoderproject {

class DecoderSetProjectTest : public sessionfiles::SessionFilesTest {
protected:
    void SetUp() override {
        SessionFilesTest::SetUp();
        com::CoInitialize(nullptr);
        dshow::RegisterSystemClasses();
        BuildDecoderFactories();
        previous_ = GetSessionHooks();
        SessionHooks hooks = previous_;
        hooks.describeStreams = [](CWinDecoders& set, const FileSpec& file, Stream::StreamInfoArray& list) {
            return set.DescribeStreams(&file, list);
        };
        (void)InstallSessionHooks(hooks);
        LoadProject("DR = { }");
        root.SetProjectFolder(FileSpec(Folder()));
    }
    void TearDown() override {
        (void)InstallSessionHooks(previous_);
        DestroyDecoderFactories();
        com::CoUninitialize();
        SessionFilesTest::TearDown();
    }

private:
    SessionHooks previous_;
};

} // namespace decoderproject
