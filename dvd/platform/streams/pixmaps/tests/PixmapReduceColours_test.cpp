// Tests that the colour-list reduction gives, entry for entry, what removing the least used entry
// one at a time into its nearest remaining neighbour gives, on seeded random lists and on ties.
#include "dvd/platform/streams/pixmaps/PixmapUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <random>
#include <string>
#include <vector>

namespace {

// The plain reduction kept as the reference: stable sort by count, then remove the front entry
// and add 1 to the first of the nearest remaining entries (|dred| + |dgreen| + |dblue|), walking
// the whole list for every removal.
void ReferenceReduceByListWalk(PixmapColourList* list, uint32_t n) {
    list->sort([](const PixmapColour& a, const PixmapColour& b) { return a.count < b.count; });
    while (list->size() > n) {
        const PixmapColour removed = list->front();
        list->pop_front();
        auto best = list->end();
        uint32_t bestDistance = 1000000;
        for (auto entry = list->begin(); entry != list->end(); ++entry) {
            auto delta = [](uint8_t a, uint8_t b) { return uint32_t(a > b ? a - b : b - a); };
            const uint32_t distance = delta(entry->red, removed.red) + delta(entry->green, removed.green) +
                                      delta(entry->blue, removed.blue);
            if (distance < bestDistance) {
                best = entry;
                bestDistance = distance;
            }
        }
        if (best != list->end()) ++best->count;
    }
}

std::string DescribeReduceEntries(const PixmapColourList& list) {
    std::string text;
    for (const PixmapColour& entry : list) {
        text += "(" + std::to_string(entry.red) + "," + std::to_string(entry.green) + "," +
                std::to_string(entry.blue) + " a" + std::to_string(entry.alpha) + " n" +
                std::to_string(entry.count) + " f" + std::to_string(entry.alphaFlag) + ") ";
    }
    return text;
}

// Reduces a copy with the engine and one with the reference and compares every field of every entry.
void ExpectReductionMatchesReference(const PixmapColourList& input, uint32_t n, const std::string& label) {
    PixmapColourList expected = input, actual = input;
    ReferenceReduceByListWalk(&expected, n);
    WinPIPixmapUtils utils;
    utils.ReduceColours(&actual, n);
    ASSERT_EQ(DescribeReduceEntries(actual), DescribeReduceEntries(expected)) << label;
}

struct RandomReduceCase {
    const char* name;
    uint32_t size; // entries in the list
    uint32_t
        colourLevels;  // each channel takes one of this many values (few levels: equal distances, repeats)
    uint32_t maxCount; // counts from 1 to this (small: many equal counts)
    uint32_t n;        // entries to keep
};

TEST(PixmapReduceColours, MatchesTheListWalkOnSeededRandomLists) {
    const RandomReduceCase cases[] = {
        {"few colours", 3, 256, 5, 2},
        {"many ties", 400, 4, 2, 16},
        {"many ties, palette of 4", 300, 3, 1, 4},
        {"exactly at the target", 16, 256, 10, 16},
        {"below the target", 10, 256, 10, 16},
        {"one colour kept", 1, 256, 3, 1},
        {"one colour removed", 1, 256, 3, 0},
        {"down to one", 200, 16, 4, 1},
        {"down to nothing", 50, 8, 3, 0},
        {"equal counts everywhere", 500, 6, 1, 7},
        {"full range to 16", 800, 256, 1000, 16},
        {"full range to 256", 1000, 256, 3, 256},
        {"clustered", 700, 12, 50, 64},
    };
    for (const RandomReduceCase& row : cases) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            std::mt19937 random(seed * 7919u + row.size);
            std::uniform_int_distribution<uint32_t> level(0, row.colourLevels - 1), count(1, row.maxCount),
                byte(0, 255);
            const uint32_t step = row.colourLevels > 1 ? 255 / (row.colourLevels - 1) : 0;
            PixmapColourList list;
            for (uint32_t i = 0; i < row.size; ++i) {
                list.push_back(PixmapColour{uint8_t(level(random) * step), uint8_t(level(random) * step),
                                            uint8_t(level(random) * step), uint8_t(byte(random)),
                                            count(random), uint8_t(byte(random) & 1)});
            }
            ExpectReductionMatchesReference(list, row.n,
                                            std::string(row.name) + ", seed " + std::to_string(seed));
        }
    }
}

TEST(PixmapReduceColours, TheFirstOfEquallyNearEntriesGainsTheCount) {
    // X goes first; A, B and C are all 10 away from it; A is first in the list.
    PixmapColourList list = {PixmapColour{128, 128, 128, 0, 1, 0}, PixmapColour{138, 128, 128, 0, 2, 0},
                             PixmapColour{118, 128, 128, 0, 2, 0}, PixmapColour{128, 138, 128, 0, 2, 0}};
    WinPIPixmapUtils utils;
    utils.ReduceColours(&list, 3);
    EXPECT_EQ(DescribeReduceEntries(list),
              "(138,128,128 a0 n3 f0) (118,128,128 a0 n2 f0) (128,138,128 a0 n2 f0) ");
}

TEST(PixmapReduceColours, MatchesTheListWalkOnCraftedTies) {
    std::mt19937 random(2024);
    // Every entry on the surface of one distance around a centre that goes first, in shuffled list
    // order: the winner is the first in the list, wherever its colour lies.
    {
        std::vector<PixmapColour> shell;
        for (int red = -12; red <= 12; ++red) {
            for (int green = -12; green <= 12; ++green) {
                const int rest = 12 - std::abs(red) - std::abs(green);
                if (rest < 0) continue;
                for (int blue : {-rest, rest}) {
                    shell.push_back(
                        PixmapColour{uint8_t(100 + red), uint8_t(100 + green), uint8_t(100 + blue), 0, 5, 0});
                    if (rest == 0) break;
                }
            }
        }
        std::shuffle(shell.begin(), shell.end(), random);
        PixmapColourList list(shell.begin(), shell.end());
        list.push_front(PixmapColour{100, 100, 100, 0, 1, 0});
        ExpectReductionMatchesReference(list, uint32_t(list.size() - 1), "one centre, shell of 12");
        ExpectReductionMatchesReference(list, 8, "one centre, shell of 12, down to 8");
    }
    // Repeated colours: the same colour later in the list is at distance 0.
    {
        PixmapColourList list;
        for (uint32_t i = 0; i < 120; ++i) {
            const auto value = uint8_t((i % 5) * 60);
            list.push_back(
                PixmapColour{value, value, uint8_t(255 - value), uint8_t(i), uint32_t(1 + i % 3), 0});
        }
        ExpectReductionMatchesReference(list, 5, "repeated colours");
        ExpectReductionMatchesReference(list, 2, "repeated colours to 2");
    }
    // A grid with equal counts: every removal has several neighbours at the same distance.
    {
        PixmapColourList list;
        for (int red = 0; red < 8; ++red) {
            for (int green = 0; green < 8; ++green) {
                for (int blue = 0; blue < 8; ++blue)
                    list.push_back(
                        PixmapColour{uint8_t(red * 30), uint8_t(green * 30), uint8_t(blue * 30), 0, 1, 0});
            }
        }
        std::vector<PixmapColour> entries(list.begin(), list.end());
        std::shuffle(entries.begin(), entries.end(), random);
        ExpectReductionMatchesReference(list, 16, "grid in order");
        ExpectReductionMatchesReference(PixmapColourList(entries.begin(), entries.end()), 16,
                                        "grid shuffled");
    }
    // A count at the top of its range wraps when it gains one, as a single increment does.
    {
        PixmapColourList list = {PixmapColour{0, 0, 0, 0, 1, 0}, PixmapColour{1, 1, 1, 0, UINT32_MAX, 1}};
        ExpectReductionMatchesReference(list, 1, "wrapping count");
    }
}

} // namespace
