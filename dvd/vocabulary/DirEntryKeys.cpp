// Key definitions of one entry of a disc image's directory tree, and the image preparation messages.
#include "dvd/vocabulary/DirEntryKeys.h"

#include <iterator>
#include <string_view>

#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"

namespace {
// The default finder record: 32 zero bytes, taken whole (a C-string view of it would be empty).
constexpr char kNoFinderBytes[32] = {};
constexpr std::string_view kNoFinderInfo(kNoFinderBytes, sizeof kNoFinderBytes);
} // namespace

// clang-format off

namespace Image::DirEntryKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("DirEntry");
const AVTreeKey AliasPathName = AVTreeKey::MakeString("AliasPathName", "", 0, 0);
const AVTreeKey AVFinderInfo = AVTreeKey::MakeString("AVFinderInfo", kNoFinderInfo, 0, 1);
const AVTreeKey bb_calculated = AVTreeKey::MakeBool("bb_calculated", false, 0, 2);
const AVTreeKey bit_budget = AVTreeKey::MakeInt64("bit_budget", int64_t{0}, 0, 3);
const AVTreeKey cgms = AVTreeKey::MakeInt("cgms", 0, 0, 4);
const AVTreeKey cooked_size = AVTreeKey::MakeInt64("cooked_size", int64_t{0}, 0, 5);
const AVTreeKey creationDate = AVTreeKey::MakeInt("creationDate", 0, 0, 6);
const AVTreeKey data_fork_cached_location = AVTreeKey::MakeInt64("data_fork_cached_location", int64_t{0}, 0, 7);
const AVTreeKey delete_ = AVTreeKey::MakeBool("delete", false, 0, 8);
const AVTreeKey directory_number = AVTreeKey::MakeInt("directory_number", 0, 0, 9);
const AVTreeKey directory_number_udf = AVTreeKey::MakeInt("directory_number_udf", 0, 0, 10);
const AVTreeKey directory_size_udf = AVTreeKey::MakeInt("directory_size_udf", 0, 0, 11);
const AVTreeKey entries = AVTreeKey::MakeArray("entries", 12);
const AVTreeKey exists_on_target = AVTreeKey::MakeBool("exists_on_target", false, 0, 13);
const AVTreeKey expanded = AVTreeKey::MakeBool("expanded", false, 0, 14);
const AVTreeKey Extent = AVTreeKey::MakeInt("Extent", 0, 0, 15);
const AVTreeKey extent_joliet = AVTreeKey::MakeInt("extent_joliet", 0, 0, 16);
const AVTreeKey extent_udf = AVTreeKey::MakeInt("extent_udf", 0, 0, 17);
const AVTreeKey file_creator = AVTreeKey::MakeInt("file_creator", 0, 0, 18);
const AVTreeKey file_type = AVTreeKey::MakeInt("file_type", 0, 0, 19);
const AVTreeKey FileAttributes = AVTreeKey::MakeInt("FileAttributes", 0, 0, 20);
const AVTreeKey fileExtentsAdded = AVTreeKey::MakeBool("fileExtentsAdded", false, 0, 21);
const AVTreeKey has_sector_headers = AVTreeKey::MakeBool("has_sector_headers", false, 0, 22);
const AVTreeKey hidden = AVTreeKey::MakeBool("hidden", false, 0, 23);
const AVTreeKey is_directory = AVTreeKey::MakeBool("is_directory", false, 0, 24);
const AVTreeKey IsAV = AVTreeKey::MakeBool("IsAV", false, 0, 25);
const AVTreeKey IsStream = AVTreeKey::MakeBool("IsStream", false, 0, 26);
const AVTreeKey link_count = AVTreeKey::MakeInt("link_count", 0, 0, 27);
const AVTreeKey modified = AVTreeKey::MakeBool("modified", false, 0, 28);
const AVTreeKey modifiedDate = AVTreeKey::MakeInt("modifiedDate", 0, 0, 29);
const AVTreeKey mpegMapPath = AVTreeKey::MakeString("mpegMapPath", "", 0, 30);
const AVTreeKey name = AVTreeKey::MakeString("name", "", 0, 31);
const AVTreeKey name_iso9660 = AVTreeKey::MakeString("name_iso9660", "", 0, 32);
const AVTreeKey name_joliet = AVTreeKey::MakeWideString("name_joliet", u"", 0, 33);
const AVTreeKey name_udf = AVTreeKey::MakeWideString("name_udf", u"", 0, 34);
const AVTreeKey namew = AVTreeKey::MakeWideString("namew", u"", 0, 35);
const AVTreeKey needs_sector_header = AVTreeKey::MakeBool("needs_sector_header", false, 0, 36);
const AVTreeKey original_name = AVTreeKey::MakeString("original_name", "", 0, 37);
const AVTreeKey pad16 = AVTreeKey::MakeBool("pad16", false, 0, 38);
const AVTreeKey pathname = AVTreeKey::MakeString("pathname", "", 0, 39);
const AVTreeKey protectionSystemType = AVTreeKey::MakeInt("protectionSystemType", 0, 0, 40);
const AVTreeKey raw_size = AVTreeKey::MakeInt64("raw_size", int64_t{0}, 0, 41);
const AVTreeKey recording_date = AVTreeKey::MakeString("recording_date", "", 0, 42);
const AVTreeKey resource_extent = AVTreeKey::MakeInt("resource_extent", 0, 0, 43);
const AVTreeKey resource_fork_cached_location = AVTreeKey::MakeInt64("resource_fork_cached_location", int64_t{0}, 0, 44);
const AVTreeKey resourceSize = AVTreeKey::MakeInt64("resourceSize", int64_t{0}, 0, 45);
const AVTreeKey sector_size = AVTreeKey::MakeInt("sector_size", 2048, 0, 46);
const AVTreeKey sectors = AVTreeKey::MakeInt("sectors", 0, 0, 47);
const AVTreeKey sectors_joliet = AVTreeKey::MakeInt("sectors_joliet", 0, 0, 48);
const AVTreeKey sectors_udf = AVTreeKey::MakeInt("sectors_udf", 0, 0, 49);
const AVTreeKey selected = AVTreeKey::MakeBool("selected", false, 0, 50);
const AVTreeKey session_file = AVTreeKey::MakeTree("session_file", 51);
const AVTreeKey skip_extent = AVTreeKey::MakeBool("skip_extent", false, 0, 52);
const AVTreeKey total_size = AVTreeKey::MakeInt64("total_size", int64_t{0}, 0, 53);
const AVTreeKey TotalFiles = AVTreeKey::MakeInt("TotalFiles", 0, 0, 54);
const AVTreeKey totalFolders = AVTreeKey::MakeInt("totalFolders", 0, 0, 55);
const AVTreeKey uniqueCounts = AVTreeKey::MakeTree("uniqueCounts", 56);
const AVTreeKey vob = AVTreeKey::MakeInt("vob", 0, 0, 57);
const AVTreeKey volume_params = AVTreeKey::MakeTree("volume_params", 58);
const AVTreeKey vtsn = AVTreeKey::MakeInt("vtsn", 0, 0, 59);
NameRecord entriesElement("entry");
constinit const AVTreeKey* const kKeys[] = {
    &AliasPathName, &AVFinderInfo, &bb_calculated, &bit_budget, &cgms, &cooked_size, &creationDate,
    &data_fork_cached_location, &delete_, &directory_number, &directory_number_udf, &directory_size_udf,
    &entries, &exists_on_target, &expanded, &Extent, &extent_joliet, &extent_udf, &file_creator, &file_type,
    &FileAttributes, &fileExtentsAdded, &has_sector_headers, &hidden, &is_directory, &IsAV, &IsStream,
    &link_count, &modified, &modifiedDate, &mpegMapPath, &name, &name_iso9660, &name_joliet, &name_udf,
    &namew, &needs_sector_header, &original_name, &pad16, &pathname, &protectionSystemType, &raw_size,
    &recording_date, &resource_extent, &resource_fork_cached_location, &resourceSize, &sector_size, &sectors,
    &sectors_joliet, &sectors_udf, &selected, &session_file, &skip_extent, &total_size, &TotalFiles,
    &totalFolders, &uniqueCounts, &vob, &volume_params, &vtsn,
};
constinit const ElementRecord kElements[] = {
    {&entries, &entriesElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Image::DirEntryKeys

namespace Image::DirEntryUniqueCountsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("DirEntryUniqueCounts");
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, nullptr, nullptr, nullptr, nullptr};
} // namespace Image::DirEntryUniqueCountsKeys

namespace Image {
const TesmarMessage kRomDataFolderMissing(-27350, kDomainDVD, "Rom Data folder does not exist");
const TesmarMessage kInvalidRegionCodes(-27351, kDomainDVD, "Region Codes are Invalid");
} // namespace Image
// clang-format on
