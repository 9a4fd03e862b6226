// A catalog over the scripted handler for the font engine's tests: the factory is installed for the
// test's life, the catalog destroyed at its end (which also empties the open-font cache of its fonts).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "title/fonts/tirrel/FontCatalog.h"
#include "title/fonts/tirrel/FontEngine.h"
#include "title/fonts/tirrel/FontRecords.h"
#include "title/fonts/tirrel/NameNumbers.h"
#include "title/fonts/tirrel/OpenFonts.h"
#include "title/fonts/tirrel/tests/FakeFontType.h"

namespace tirrel_test {

class CatalogFixture : public ::testing::Test {
protected:
    void TearDown() override {
        for (tirrel::FontCatalog* catalog : catalogs_) tirrel::FEDestroyEngine(catalog);
        tirrel::SetHandlerFactory({});
    }

    // A catalog whose handler reports faces (made through FECreateEngine); handler() is its handler.
    tirrel::FontCatalog* MakeCatalog(std::vector<ScriptedFace> faces, bool rebuild = true) {
        tirrel::SetHandlerFactory([this, faces] {
            auto handler = std::make_unique<FakeFontType>(faces);
            handler_ = handler.get();
            return std::unique_ptr<tirrel::FontTypeInterface>(std::move(handler));
        });
        tirrel::FontCatalog* catalog = tirrel::FECreateEngine(0, 0);
        catalogs_.push_back(catalog);
        if (rebuild) {
            EXPECT_EQ(tirrel::FERebuildFontList(catalog, 0), 1);
        }
        return catalog;
    }
    void Destroy(tirrel::FontCatalog* catalog) {
        std::erase(catalogs_, catalog);
        tirrel::FEDestroyEngine(catalog);
    }
    FakeFontType& handler() { return *handler_; }

    // The registered face of that full name, copied; an empty record when there is none.
    static tirrel::FontDescription Face(tirrel::FontCatalog* catalog, const std::u16string& fullName) {
        tirrel::FontDescription face;
        const uint32_t key = tirrel::FindNameNumber(fullName);
        if (key != 0) tirrel::FEGetFontInfoByKey(catalog, key, face.data());
        return face;
    }

    // The one-based position of the registered face in key order; 0 when it is not registered.
    static int32_t Position(const tirrel::FontCatalog* catalog, const std::u16string& fullName) {
        int32_t position = 0;
        for (const auto& [key, face] : catalog->keyMap) {
            ++position;
            if (face->FullName() == fullName) return position;
        }
        return 0;
    }

private:
    std::vector<tirrel::FontCatalog*> catalogs_;
    FakeFontType* handler_ = nullptr;
};

} // namespace tirrel_test
