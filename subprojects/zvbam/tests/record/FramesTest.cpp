/*
 * Tests conversion between 16-bit frame counts and 8-bit codes. The decoded values rise by 1 per
 * code up to 63, then by 2, 4 and 8 per code, topping out at 952 for code 255. Encoding picks the
 * nearest representable count, the higher one on a tie, saturates above 952 and is checked under
 * concurrent first use.
 */
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "record/Frames.h"

using namespace Zorvik::BAM;

TEST(Frames, DecodeSegmentBoundaries)
{
    const std::vector<uint8_t> codes{0, 63, 64, 65, 127, 128, 191, 192, 254, 255};
    // Worked from the pairs: code 65 is 64 + 1 * 2 = 66, code 127 is 64 + 63 * 2 = 190, code 191
    // is 192 + 63 * 4 = 444, code 255 is 448 + 63 * 8 = 952.
    const std::vector<uint16_t> counts{0, 63, 64, 66, 190, 192, 444, 448, 944, 952};
    EXPECT_EQ(counts, Frames::Decode(codes).Data());
}

TEST(Frames, EncodeRoundsToTheNearestCodeHigherAtATie)
{
    // 191 lies halfway between 190 and 192 and goes up to code 128; 445 is nearer 444 than 448 and
    // stays at 191; counts above 952 all give 255.
    const std::vector<std::pair<uint16_t, uint8_t>> cases = {
        {65, 65},   {190, 127}, {191, 128}, {445, 191}, {446, 192}, {947, 254}, {948, 255},
        {952, 255}, {953, 255}, {65535, 255}, {100, 82}, {101, 83}, {102, 83}, {103, 84}};
    for (const auto& [count, code] : cases)
        EXPECT_EQ(code, Frames::Encode(std::vector<uint16_t>{count}).at(0)) << count;

    for (uint16_t v = 0; v < 64; ++v)
        EXPECT_EQ(v, Frames::Decode(Frames::Encode(std::vector<uint16_t>{v})).Data().at(0));

    EXPECT_TRUE(Frames::Encode(std::vector<uint16_t>{}).empty());
    EXPECT_TRUE(Frames::Decode(std::vector<uint8_t>{}).Data().empty());

    // every count decodes to a representable neighbour at most half a step away
    for (uint32_t v = 0; v <= 952; ++v) {
        const auto back = Frames::Decode(Frames::Encode(std::vector<uint16_t>{uint16_t(v)}))[0];
        const uint32_t step = v < 64 ? 1 : v < 192 ? 2 : v < 448 ? 4 : 8;
        EXPECT_LE(back > v ? back - v : v - back, step / 2) << v;
    }
}

TEST(Frames, ConcurrentFirstUseBuildsOneTable)
{
    std::vector<uint16_t> counts(2000);
    for (size_t i = 0; i < counts.size(); ++i)
        counts[i] = static_cast<uint16_t>(i);
    std::vector<std::vector<uint8_t>> results(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] { results[t] = Frames::Encode(counts); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_EQ(results.front(), result);
}
