// The level clock's text and the follow camera's angle interpolation: pure rules, tables of cases.
#include <gtest/gtest.h>

#include "level/main_script.h"
#include "level/ui_text_type_writer.h"
#include "rider/smooth_follow.h"

namespace game {
namespace {

TEST(ClockText, WorkedValues) {
    const std::pair<float, const char*> cases[] = {
        {220.0f, "03:40"}, {85.0f, "01:25"},    {75.0f, "01:15"},   {60.0f, "01:00"},
        {59.9f, "00:59"},  {9.5f, "00:09"},     {0.4f, "00:00"},    {-0.3f, "00:00"},
        {-0.99f, "00:00"}, {6000.0f, "100:00"}, {3599.0f, "59:59"}, {3600.0f, "60:00"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(MainScript::ToHourseMinutesSeconds(seconds), text) << seconds;
    }
}

TEST(ClockText, ValuesBeyondTheIntegerRangeDoNotMisbehave) {
    // Content could hold any allowance; the text must stay defined.
    EXPECT_FALSE(MainScript::ToHourseMinutesSeconds(1e30f).empty());
    EXPECT_FALSE(MainScript::ToHourseMinutesSeconds(-1e30f).empty());
}

TEST(ClockText, DualDigit) {
    const std::pair<int, const char*> cases[] = {
        {0, "00"}, {9, "09"}, {10, "10"}, {100, "100"}, {59, "59"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(MainScript::ToDualDigit(value), text) << value;
}

TEST(FollowCamera, AngleInterpolationTakesTheShortWayExceptAtExactly180) {
    struct Case {
        float current, wanted, t, expected;
    };
    const Case cases[] = {
        {350, 10, 1, 370},                     // +20 through 0; not wrapped again
        {10, 350, 1, -10},                     // -20
        {0, 180, 1, 180},                      // exactly 180: +180, clockwise
        {180, 0, 1, 360},                      // exactly 180 the other way: still +180
        {0, 181, 1, -179},                     // past 180: the other way round
        {0, 90, 0.5f, 45}, {0, 90, 2.0f, 90},  // t is clamped to 1: a long frame snaps
        {0, 90, -1.0f, 0},                     // and to 0
        {720, 30, 1, 750},                     // the gap is wrapped into 0..360 first
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(SmoothFollowCS::lerpAngle(c.current, c.wanted, c.t), c.expected, 1e-3f)
            << c.current << " -> " << c.wanted << " t " << c.t;
    }
}

TEST(TypedText, Utf16RoundTripsAndNeverEmitsHalfAPair) {
    const std::string text = "Clear 10 fences \xF0\x9F\x90\xB4 \xC3\xA9";  // a horse emoji, é
    const std::u16string units = utf16FromUtf8(text);
    EXPECT_EQ(units.size(), 20u);  // the emoji is two 16-bit units
    EXPECT_EQ(utf8FromUtf16(units), text);
    std::u16string half = units.substr(0, 17);  // ends inside the emoji's pair
    EXPECT_EQ(utf8FromUtf16(half), "Clear 10 fences ");
    EXPECT_EQ(utf8FromUtf16(utf16FromUtf8("\xFF\xFEok")),
              "\xEF\xBF\xBD\xEF\xBF\xBDok");  // broken bytes
}

}  // namespace
}  // namespace game
