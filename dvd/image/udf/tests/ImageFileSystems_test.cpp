// The image's file-system flavours: registration under volume types 6, 10 and 15, single instances, and
// the objects each flavour makes.
#include <gtest/gtest.h>

#include <typeinfo>

#include "dvd/files/api/fsapi/BaseDirEntry.h"
#include "dvd/files/api/fsapi/BaseExtAttr.h"
#include "dvd/files/api/fsapi/BaseVolume.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsRegistry.h"
#include "dvd/files/api/fsapi/dvd/udf/UdfVolume.h"
#include "dvd/files/api/fsapi/iso9660/Iso9660DirEntry.h"
#include "dvd/files/api/fsapi/iso9660/Iso9660Volume.h"
#include "dvd/image/udf/ImageFileSystems.h"

namespace flavourtest {

// Every type but 6, 10 and 15 keeps what it had before the registrations.
TEST(ImageFileSystems, RegistrationFillsTypesSixTenFifteenOnly) {
    // The state found on entry is kept for comparison, because other slots may already be filled
    // and need not be null.
    BaseFileSystem* before[20];
    for (int32_t type = 0; type < 20; ++type) before[type] = findFileSystem(type);
    // The second round repeats each registration, so the checks below also show that registering
    // twice leaves the one instance in its slot.
    for (int round = 0; round < 2; ++round) {
        RegisterDvdFileSystem();
        RegisterUdfFileSystem();
        RegisterJolietFileSystem();
    }
    EXPECT_EQ(findFileSystem(kVolumeTypeDvdHfsFile), &GetDvdFileSystem());
    EXPECT_EQ(findFileSystem(kVolumeTypeUdf), &GetUdfFileSystem());
    EXPECT_EQ(findFileSystem(kVolumeTypeJoliet), &GetJolietFileSystem());
    EXPECT_STREQ(VolumeTypeName(6), "VT_DVD_HFS_FILE");
    EXPECT_STREQ(VolumeTypeName(10), "VT_UDF");
    EXPECT_STREQ(VolumeTypeName(15), "VT_JOLIET");
    for (int32_t type = 0; type < 20; ++type) {
        if (type == 6 || type == 10 || type == 15) continue;
        EXPECT_EQ(findFileSystem(type), before[type]) << type;
    }
    // One instance each, however often asked.
    EXPECT_EQ(&GetUdfFileSystem(), &GetUdfFileSystem());
    EXPECT_EQ(&GetDvdFileSystem(), &GetDvdFileSystem());
    EXPECT_EQ(&GetJolietFileSystem(), &GetJolietFileSystem());
}

// The classes each flavour makes (new objects, count 0, deleted here) and the slots that answer null.
TEST(ImageFileSystems, EachFlavourMakesItsOwnClasses) {
    // The expected classes are held by reference because std::type_info cannot be copied; typeid
    // results live until the program ends.
    struct FlavourCase {
        BaseFileSystem* flavour;
        const std::type_info& volume;
        const std::type_info& entry;
        bool attributes;
        int32_t volumeType;
    };
    const FlavourCase cases[] = {
        {&GetDvdFileSystem(), typeid(DVD_VOLUME), typeid(DVD_DIR_ENTRY), false, 6},
        {&GetUdfFileSystem(), typeid(UDF_VOLUME), typeid(UDF_DIR_ENTRY), true, 10},
        {&GetJolietFileSystem(), typeid(JOLIET_VOLUME), typeid(JOLIET_DIR_ENTRY), false, 15},
    };
    for (const FlavourCase& c : cases) {
        // The flavour is asked for a volume with a null argument and must still return an object.
        BASE_VOLUME* volume = c.flavour->openVolume(nullptr);
        ASSERT_NE(volume, nullptr);
        // typeid of the dereferenced pointer gives the class of the object itself, so a class
        // derived from the expected one would fail here too.
        EXPECT_EQ(typeid(*volume), c.volume);
        EXPECT_EQ(volume->getVolumeType(), c.volumeType);
        // A count of 0 means that no reference is held yet, which is why a plain delete ends the
        // object here instead of a release.
        EXPECT_EQ(volume->getReferenceCount(), 0);
        delete volume;
        BASE_DIR_ENTRY* entry = c.flavour->createDirEntry();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(typeid(*entry), c.entry);
        EXPECT_EQ(entry->getVolumeType(), c.volumeType);
        delete entry;
        BASE_EXT_ATTR* attribute = c.flavour->createExtAttr();
        // Null is the right answer for the DVD and Joliet rows; only the UDF row has attributes
        // set to true, so the class check below runs for that flavour alone.
        EXPECT_EQ(attribute != nullptr, c.attributes);
        if (attribute != nullptr) {
            EXPECT_EQ(typeid(*attribute), typeid(UDF_EXT_ATTR));
            delete attribute;
        }
        // Both ways of calling createVolume, with a drive letter and without, give null in all
        // three flavours; volumes come from openVolume instead.
        EXPECT_EQ(c.flavour->createVolume('D'), nullptr);
        EXPECT_EQ(c.flavour->createVolume(), nullptr);
    }
}

} // namespace flavourtest
