// The imager's file cache: which forks it takes, the cache file's name and layout, reading back.
#include "dvd/image/FileCache.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/tree/AVTree.h"

namespace {

using filespectest::RaisedBy;

std::string CachePattern(size_t size, char seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
    return bytes;
}

class FileCacheDrive : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        Image::RegisterDirEntryPrototypes();
        std::filesystem::create_directories(Host() / "tmp");
    }
    // A file entry of the tree over T:\<name> with the sizes the scan would have found.
    Image::DirEntryInfo AddFile(const std::string& name, uint64_t raw, uint64_t resource = 0) {
        Image::DirEntry entry = Root().GetEntries().AppendNew();
        entry.SetName(name);
        entry.SetPathname("T:\\" + name);
        entry.SetRawSize(raw);
        entry.SetResourceSize(resource);
        return Image::DirEntryInfo(entry.GetLocator());
    }
    Image::DirEntry Root() const {
        return Image::DirEntry(
            EditorLocator{root->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr});
    }
    // The bytes of a stream from its read position on.
    static std::string ReadAll(rt_stream* stream, size_t size) {
        std::string out(size, '\0');
        uint32_t got = 0;
        EXPECT_EQ(stream->Read(out.data(), uint32_t(size), &got), 0);
        out.resize(got);
        return out;
    }
    std::string HostBytes(const std::filesystem::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(streamrest::ReadRest(in));
    }
    // Writes the resource part of an existing file through the file layer.
    void WriteResource(const std::string& name, const std::string& bytes) {
        FileSpec file("T:\\" + name);
        universal_file_rt_stream stream(&file, kFileStreamWrite, false, 0x400);
        uint32_t written = 0;
        ASSERT_EQ(stream.Write(bytes.data(), uint32_t(bytes.size()), &written), 0);
        ASSERT_EQ(written, bytes.size());
    }

    NodePtr root{new AVTree(InternName("DirEntry"))};
};

TEST_F(FileCacheDrive, ForksBelowTheThresholdAreCachedAndReadBack) {
    const struct {
        const char* name;
        uint64_t size;
        bool cached;
    } rows[] = {{"small.bin", 131071, true}, {"exact.bin", 131072, false}, {"empty.bin", 0, false}};
    std::vector<Image::DirEntryInfo> entries;
    for (const auto& row : rows) {
        MakeHostFile(row.name, CachePattern(row.size, row.name[0]));
        entries.push_back(AddFile(row.name, row.size));
    }
    Image::FileCache cache(nullptr);
    EXPECT_EQ(cache.CachedBytes(entries), 131071u);
    cache.Build(entries, FileSpec("T:\\tmp"));
    EXPECT_EQ(cache.GetCachePath(), "T:\\tmp\\imager_temp_stream.v0");
    EXPECT_EQ(std::filesystem::file_size(Host() / "tmp" / "imager_temp_stream.v0"), 131071u + 1024u);
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(entries[i].GetIsStream(), rows[i].cached);
        EXPECT_EQ(entries[i].GetDataForkCachedLocation(), rows[i].cached ? 1024u : 0u);
        CountedPtr<rt_stream> stream;
        cache.GetStream(stream, entries[i], 0, false);
        EXPECT_EQ(bool(stream), rows[i].cached);
        if (stream) {
            EXPECT_EQ(ReadAll(stream.Get(), rows[i].size), CachePattern(rows[i].size, rows[i].name[0]));
        }
    }
    const std::string file = HostBytes(Host() / "tmp" / "imager_temp_stream.v0");
    EXPECT_EQ(file.substr(0, 1024), std::string(1024, '\0'));
}

TEST_F(FileCacheDrive, GeneratedStreamsAreNeverCopiedAndAnEmptyListMakesNoFile) {
    MakeHostFile("gen.bin", "abc");
    std::vector<Image::DirEntryInfo> entries{AddFile("gen.bin", 3)};
    entries[0].SetIsStream(true);
    Image::FileCache cache(nullptr);
    cache.Build(entries, FileSpec("T:\\tmp"));
    EXPECT_EQ(cache.GetCachePath(), "");
    EXPECT_FALSE(std::filesystem::exists(Host() / "tmp" / "imager_temp_stream.v0"));
    CountedPtr<rt_stream> stream;
    cache.GetStream(stream, entries[0], 0, false);
    EXPECT_FALSE(stream);
}

TEST_F(FileCacheDrive, ADataForkCachedLeavesTheResourceForkInItsFile) {
    ASSERT_TRUE(FileSpec("T:\\tmp").VolumeSupports(0x100));
    MakeHostFile("both.bin", CachePattern(1000, 'd'));
    WriteResource("both.bin", CachePattern(500, 'r'));
    MakeHostFile("bigres.bin", CachePattern(10, 'e'));
    WriteResource("bigres.bin", CachePattern(200000, 's'));
    std::vector<Image::DirEntryInfo> entries{AddFile("both.bin", 1000, 500)};
    Image::FileCache cache(nullptr);
    cache.Build(entries, FileSpec("T:\\tmp"));
    // Room for both forks; only the data fork is copied.
    EXPECT_EQ(std::filesystem::file_size(Host() / "tmp" / "imager_temp_stream.v0"), 2524u);
    EXPECT_EQ(entries[0].GetResourceForkCachedLocation(), 0u);
    CountedPtr<rt_stream> resource;
    cache.GetStream(resource, entries[0], 0, true);
    ASSERT_TRUE(resource);
    EXPECT_EQ(ReadAll(resource.Get(), 500), CachePattern(500, 'r'));
    // The two parts are separate: the data part read from the cache is the file's own.
    CountedPtr<rt_stream> cachedData;
    cache.GetStream(cachedData, entries[0], 0, false);
    EXPECT_EQ(ReadAll(cachedData.Get(), 1000), CachePattern(1000, 'd'));

    std::vector<Image::DirEntryInfo> big{AddFile("bigres.bin", 10, 200000)};
    Image::FileCache second(nullptr);
    second.Build(big, FileSpec("T:\\tmp"));
    EXPECT_EQ(second.GetCachePath(), "T:\\tmp\\imager_temp_stream.v1");
    CountedPtr<rt_stream> data, fork;
    second.GetStream(data, big[0], 0, false);
    second.GetStream(fork, big[0], 0, true);
    EXPECT_EQ(ReadAll(data.Get(), 10), CachePattern(10, 'e'));
    EXPECT_EQ(ReadAll(fork.Get(), 200000), CachePattern(200000, 's'));
}

TEST_F(FileCacheDrive, TakenNamesArePassedOverNeverDeletedOrFollowed) {
    MakeHostFile("a.bin", "12345");
    MakeHostFile("tmp/imager_temp_stream.v0", "held by another program");
    const std::filesystem::path victim = Host() / "victim.txt";
    std::ofstream(victim) << "keep me";
    std::filesystem::create_symlink(victim, Host() / "tmp" / "imager_temp_stream.v1");
    std::vector<Image::DirEntryInfo> entries{AddFile("a.bin", 5)};
    {
        Image::FileCache cache(nullptr);
        cache.Build(entries, FileSpec("T:\\tmp"));
        EXPECT_EQ(cache.GetCachePath(), "T:\\tmp\\imager_temp_stream.v2");
        EXPECT_EQ(HostBytes(Host() / "tmp" / "imager_temp_stream.v0"), "held by another program");
        EXPECT_EQ(HostBytes(victim), "keep me");
        EXPECT_TRUE(std::filesystem::is_symlink(Host() / "tmp" / "imager_temp_stream.v1"));
    }
    // The cache's own file goes with it.
    EXPECT_FALSE(std::filesystem::exists(Host() / "tmp" / "imager_temp_stream.v2"));
}

TEST_F(FileCacheDrive, AFullRowOfTakenNamesIsAnInternalError) {
    for (int i = 0; i <= 100; ++i) MakeHostFile("tmp/imager_temp_stream.v" + std::to_string(i), "x");
    MakeHostFile("a.bin", "12345");
    std::vector<Image::DirEntryInfo> entries{AddFile("a.bin", 5)};
    Image::FileCache cache(nullptr);
    EXPECT_EQ(RaisedBy([&] { cache.Build(entries, FileSpec("T:\\tmp")); }), "KV_X DVer -19024");
}

TEST_F(FileCacheDrive, SourcesGoneOrShortenedSinceTheScanNameTheirPath) {
    const struct {
        const char* name;
        const char* content; // null: the file is gone
        uint64_t scanned;
        const char* outcome;
    } rows[] = {
        {"short.bin", "123", 5, "KV_X KVer -16072"},
        {"gone.bin", nullptr, 5, "KV_X KVer -16019"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.content != nullptr) MakeHostFile(row.name, row.content);
        std::vector<Image::DirEntryInfo> entries{AddFile(row.name, row.scanned)};
        Image::FileCache cache(nullptr);
        std::string context;
        try {
            cache.Build(entries, FileSpec("T:\\tmp"));
        } catch (const KV_X& e) {
            context = e.what();
        }
        EXPECT_EQ(RaisedBy([&] {
                      Image::FileCache again(nullptr);
                      again.Build(entries, FileSpec("T:\\tmp"));
                  }),
                  row.outcome);
        EXPECT_NE(context.find(std::string("T:\\") + row.name), std::string::npos) << context;
        EXPECT_FALSE(std::filesystem::exists(Host() / "gone.bin"));
    }
}

} // namespace
