// The transcoder plug-in loader and registry over a folder of real plug-in modules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/transcode/pipes/EncoderPlugin.h"
#include "dvd/transcode/pipes/TranscoderRegistry.h"
#include "dvd/transcode/tests/PipesTestSupport.h"

namespace {

// Runs the plug-in loader, and the registry built on it, over modules copied into a plug-in folder
// on the test drive. A test first fills the folder, then loads it and looks at which plug-ins
// stayed and in what order. The fake modules write the selectors they receive to a log file whose
// path reaches them through an environment variable, so the tests can also prove which calls were
// made and which were not. The registry functions share one process-wide registry, which the
// fixture destroys after each test.
std::string LoaderReadText(const std::filesystem::path& path) {
    std::ifstream file(path);
    return std::string(streamrest::ReadRest(file));
}

class PipesLoader : public pipestest::PipesDrive {
protected:
    void SetUp() override {
        PipesDrive::SetUp();
        log_ = top_ / "plugin.log";
        setenv("CORVANE_FAKE_PLUGIN_LOG", log_.c_str(), 1);
    }
    // The registry outlives a test body, so it goes first, while the log variable and the test
    // drive are still there for the plug-ins being unloaded.
    void TearDown() override {
        (void)DestroyTranscoderRegistry();
        unsetenv("CORVANE_FAKE_PLUGIN_LOG");
        PipesDrive::TearDown();
    }
    std::filesystem::path Folder() const { return Host() / "app" / "TranscoderPlugins"; }
    // copy_file throws when the target exists, so a test can use each name once. Creating a folder
    // that is already there does nothing.
    void Put(const char* module, const std::string& name) const {
        std::filesystem::create_directories(Folder());
        std::filesystem::copy_file(module, Folder() / name);
    }
    // The names of the loaded plug-ins, in registry order.
    static std::vector<std::string> Names(PluginLoader& loader) {
        std::vector<std::string> names;
        for (EncoderPlugin* plugin : loader.plugins) names.push_back(plugin->GetName());
        return names;
    }

    std::filesystem::path log_;
};

} // namespace

// Every refusal removes only its own library; the scan goes on.
TEST_F(PipesLoader, OnlyAcceptedLowerCaseDllsAreKept) {
    Put(PLUGIN_FAKE_GOOD, "a_good.dll");
    // The same module as a_good.dll, so only the upper-case extension can keep it out of the list.
    Put(PLUGIN_FAKE_GOOD, "b_upper.DLL");
    Put(PLUGIN_FAKE_NOENTRY, "c_noentry.dll");
    Put(PLUGIN_FAKE_NOSERB, "d_noserb.dll");
    Put(PLUGIN_FAKE_BADVERSION, "e_badversion.dll");
    Put(PLUGIN_FAKE_NAMELESS, "f_nameless.dll");
    MakeHostFile("app/TranscoderPlugins/g_foreign.dll", "not a library");
    MakeHostFile("app/TranscoderPlugins/h_notes.txt", "text");
    std::filesystem::create_directories(Folder() / "i_folder.dll");
    PluginLoader loader;
    loader.LoadFolder();
    // Two of the nine entries stay: a_good.dll answers "good" and f_nameless.dll answers "Plugin".
    EXPECT_EQ(Names(loader), (std::vector<std::string>{"good", "Plugin"}));
    const std::string log = LoaderReadText(log_);
    // The refused handshake and the refused version are each sent 'TERM' before unloading; the good
    // one is not (yet).
    EXPECT_NE(log.find("noserb SERB\nnoserb TERM\n"), std::string::npos) << log;
    // SERB is followed directly by TERM: a plug-in that fails the handshake is never initialised.
    EXPECT_EQ(log.find("noserb INIT"), std::string::npos) << log;
    EXPECT_NE(log.find("badversion INIT\nbadversion GVER\nbadversion TERM\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("good TERM"), std::string::npos) << log;
    // Usable for unit 1: not the nameless one.
    const std::vector<EncoderPlugin*> usable = loader.CollectUsable({1});
    ASSERT_EQ(usable.size(), 1u);
    EXPECT_EQ(usable[0], loader.plugins[0]);
    // Unit 0 brings the nameless plug-in back, so it was the unit number that left it out above.
    EXPECT_EQ(loader.CollectUsable({0}).size(), 2u);
    loader.UnloadAll();
    // The log is read again because the text held in log dates from before the unloading.
    EXPECT_NE(LoaderReadText(log_).find("good TERM"), std::string::npos);
    EXPECT_TRUE(loader.plugins.empty());
}

TEST_F(PipesLoader, AliasesAreFollowed) {
    std::filesystem::create_directories(Host() / "elsewhere");
    std::filesystem::copy_file(PLUGIN_FAKE_GOOD, Host() / "elsewhere" / "real.dll");
    std::filesystem::create_directories(Folder());
    FileSpec target("T:\\elsewhere\\real.dll");
    target.CreateAlias(FileSpec("T:\\app\\TranscoderPlugins\\shortcut.lnk"));
    PluginLoader loader;
    loader.LoadFolder();
    ASSERT_EQ(Names(loader), std::vector<std::string>{"good"});
    // The alias lies in the plug-in folder and its target does not, so this path shows that the
    // loader keeps the resolved file.
    EXPECT_NE(loader.plugins[0]->file.GetPath().find("elsewhere"), std::string::npos);
}

TEST_F(PipesLoader, FolderErrors) {
    PluginLoader loader;
    // A missing folder and a plain file in its place both raise code 3; only the texts checked
    // below tell them apart.
    EXPECT_EQ(pipestest::Raised([&] { loader.LoadFolder(); }), "KV_X DVer 3");
    try {
        loader.LoadFolder();
    } catch (const KV_X& error) {
        EXPECT_STREQ(error.what(), "Unable to find TranscoderPlugins folder");
    }
    MakeHostFile("app/TranscoderPlugins", "a file");
    try {
        loader.LoadFolder();
        ADD_FAILURE() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), 3);
        EXPECT_STREQ(error.what(), "TranscoderPlugins is not a folder");
    }
    // The registry hands the loader's error back as a return value instead of letting the
    // exception out.
    EXPECT_EQ(CreateTranscoderRegistry(), 3);
}

TEST_F(PipesLoader, RegistryOperations) {
    int32_t count = -1;
    std::string name;
    EXPECT_EQ(GetTranscoderCount(&count), 1);
    EXPECT_EQ(SelectTranscoder(0), 1);
    // Only a plug-in without a usable unit 1: start-up fails with -104.
    Put(PLUGIN_FAKE_NAMELESS, "a_nameless.dll");
    EXPECT_EQ(CreateTranscoderRegistry(), -104);
    Put(PLUGIN_FAKE_GOOD, "b_good.dll");
    // Creation works straight after the failed attempt, with no destroy call in between.
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    ASSERT_EQ(GetTranscoderCount(&count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(GetTranscoderName(0, &name), 0);
    EXPECT_EQ(name, "Plugin");
    EXPECT_EQ(GetTranscoderName(1, &name), 0);
    EXPECT_EQ(name, "good");
    // The first choice is index 1, not index 0: the nameless plug-in is listed but has no usable
    // unit 1.
    EXPECT_EQ(GetCurrentTranscoder()->GetName(), "good");
    EXPECT_EQ(GetTranscoderName(2, &name), -108);
    EXPECT_EQ(SelectTranscoder(2), -108);
    EXPECT_EQ(SelectTranscoder(-1), -108);
    EXPECT_EQ(SelectTranscoder(0), 0);
    EXPECT_EQ(GetCurrentTranscoder()->GetName(), "Plugin");
    EXPECT_EQ(DestroyTranscoderRegistry(), 0);
    EXPECT_EQ(GetCurrentTranscoder(), nullptr);
    EXPECT_NE(LoaderReadText(log_).find("good TERM"), std::string::npos);
}

TEST_F(PipesLoader, AMissingLibraryIsLoadErrorWithItsPath) {
    // Constructed outside Raised, so the expected code has to come from Open and not from the
    // constructor.
    EncoderPlugin plugin(FileSpec("T:\\app\\gone.dll"));
    EXPECT_EQ(pipestest::Raised([&] { (void)plugin.Open(); }), "KV_X DVer -102");
}
