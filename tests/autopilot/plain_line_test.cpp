/*
 * Rides a model horse by PlainLine's stick commands and checks that it goes through a gate near
 * the middle, nearly square and in good time. arcEnd, which predicts where a steady stick leads,
 * is first compared with the model run in tiny steps. In the rides each frame closes a loop:
 * steer() plans with the handling estimated so far, the model moves the horse by its real
 * handling, and observe() corrects the estimate from the result. rideToGate returns what it saw as
 * a Crossing, which the tests judge.
 */
#include "autopilot/plain_line.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "autopilot/handling_estimate.h"
#include "ridden_horse_model.h"

namespace {

using autopilot::Gate;
using autopilot::Handling;
using autopilot::Pose;
using autopilot::StickCommand;

TEST(PlainLine, ArcEndIsWhereASteadyStickCarriesTheHorse) {
    const Handling handling{10.0f, 70.0f};
    struct Case {
        StickCommand stick;
        float turn;
    };
    for (const Case& c : std::vector<Case>{{{0.9f, 0.9f}, 180.0f},
                                           {{-0.9f, 0.9f}, -90.0f},
                                           {{0.3f, 0.9f}, 45.0f},
                                           {{-0.5f, 0.6f}, -270.0f}}) {
        const Pose start{{3.0f, -2.0f}, 30.0f};
        Pose ridden = start;
        // The time the turn takes: 180 degrees at 70 × 0.9 degrees a second is about 2.86 s. In
        // each case the turn has the sign of stick.h, so the time is positive; an h of zero would
        // divide by zero.
        const float seconds = c.turn / (handling.turnRate * c.stick.h);
        // The model moves in a straight piece each step, so the steps must be tiny for the ride to
        // follow the arc within the tolerances.
        const int steps = 20000;
        for (int i = 0; i < steps; ++i)
            testing_horse::step(ridden, c.stick, handling, seconds / steps);
        const Pose predicted = autopilot::arcEnd(start, c.stick, c.turn, handling);
        EXPECT_NEAR(predicted.position.x, ridden.position.x, 0.02f) << c.turn;
        EXPECT_NEAR(predicted.position.y, ridden.position.y, 0.02f) << c.turn;
        // Headings are not wrapped: 30 degrees with a turn of -270 ends at -240 on both sides.
        EXPECT_NEAR(predicted.heading, ridden.heading, 0.05f) << c.turn;
    }
}

// Where the ride is when the horse crosses the gate's line.
struct Crossing {
    // Set only if the horse also passed the take-off point near the gate's middle, not if it
    // slipped in from the side.
    bool crossed = false;
    float across = 0.0f;
    // Degrees between the gate's direction and the horse's, so 0 is square through the gate.
    float heading = 0.0f;
    float acrossAtTakeOff = 0.0f;  // 4 units before the line
    float seconds = 0.0f;
    // The larger of the two axes, taken over the whole ride, not the stick's length.
    float largestStick = 0.0f;
};

// The rider plans with its feel for the horse and learns it on the way, as the autopilot does.
Crossing rideToGate(Pose pose, const Gate& gate, const Handling& real, float frame) {
    autopilot::PlainLine line;
    autopilot::HandlingEstimate feel;
    Crossing result;
    bool takeOffSeen = false;
    // Ends a ride that never reaches the gate after 60 s, with crossed still false.
    for (float t = 0.0f; t < 60.0f; t += frame) {
        const Pose last = pose;
        const StickCommand stick = line.steer(pose, gate, feel.handling());
        result.largestStick = std::max({result.largestStick, std::abs(stick.h), std::abs(stick.v)});
        const float before = autopilot::alongGate(gate, pose.position);
        testing_horse::step(pose, stick, real, frame);
        feel.observe(last, pose, stick, frame);
        const float after = autopilot::alongGate(gate, pose.position);
        const float across = autopilot::acrossGate(gate, pose.position);
        // The distance along the gate is negative before its line, so a step from -4.1 to -3.9
        // passes the take-off point. The limit of 6 to either side keeps out a horse that crosses
        // the endless line far from the gate.
        if (before < -4.0f && after >= -4.0f && std::abs(across) < 6.0f && !takeOffSeen) {
            takeOffSeen = true;
            result.acrossAtTakeOff = across;
        }
        if (before < 0.0f && after >= 0.0f && std::abs(across) < 6.0f) {
            result.crossed = takeOffSeen;
            result.across = across;
            result.heading =
                autopilot::turnBetween(autopilot::headingOf(gate.direction), pose.heading);
            result.seconds = t;
            return result;
        }
    }
    return result;
}

// The layouts a course puts between one fence and the next, ridden from the last fence's landing.
TEST(PlainLine, RidesOntoTheApproachLineAndSquareThroughTheGate) {
    struct Layout {
        std::string name;
        Pose start;
        Gate gate;
        float mostSeconds;  // a plain line, not a wander
    };
    // The time limits leave little to spare: at 10 units a second and a stick of at most 0.9, the
    // 18 units straight ahead take 2 s of the 2.5 allowed.
    const std::vector<Layout> layouts = {
        {"the next fence ahead", {{0, 0}, 0}, {{0, 18}, {0, 1}}, 2.5f},
        {"ahead, a little aside", {{0, 0}, 0}, {{2.5f, 20}, {0, 1}}, 3.0f},
        {"the next line, back the other way", {{0, 0}, 0}, {{18, -12}, {0, -1}}, 9.0f},
        {"the next line, to the left", {{0, 0}, 0}, {{-18, -12}, {0, -1}}, 9.0f},
        {"a parallel line beside", {{0, 0}, 0}, {{12, 40}, {0, 1}}, 6.0f},
        {"square to the right", {{0, 0}, 0}, {{25, 25}, {1, 0}}, 6.0f},
        {"right behind", {{0, 0}, 0}, {{0, -20}, {0, -1}}, 10.0f},
        {"a diagonal", {{5, 5}, 45}, {{40, 10}, glm::normalize(glm::vec2{1, -1})}, 6.0f},
    };
    const Handling real{10.0f, 70.0f};
    // The line must hold at slow and fast frame rates alike, as the stick is only corrected once a
    // frame.
    for (const float frame : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 144.0f}) {
        for (const Layout& l : layouts) {
            const std::string what = l.name + " at 1/" + std::to_string(std::lround(1 / frame));
            const Crossing c = rideToGate(l.start, l.gate, real, frame);
            ASSERT_TRUE(c.crossed) << what;
            EXPECT_LT(std::abs(c.across), 0.6f) << what;  // the poles are 4.6 wide
            EXPECT_LT(std::abs(c.acrossAtTakeOff), 0.8f) << what;
            EXPECT_LT(std::abs(c.heading), 8.0f) << what;
            EXPECT_LT(c.seconds, l.mostSeconds) << what;
            // Each axis is kept to 0.9; the small addition allows for float rounding.
            EXPECT_LE(c.largestStick, 0.9f + 1e-6f) << what;
        }
    }
}

TEST(PlainLine, AHorseThatAnswersOtherwiseThanFirstBelievedIsStillRiddenThrough) {
    // Until the feel for the horse is learnt, the line is planned with the wrong handling.
    for (const Handling real : {Handling{10.0f, 55.0f}, Handling{12.0f, 90.0f}}) {
        const Crossing c = rideToGate({{0, 0}, 0}, {{18, -12}, {0, -1}}, real, 1.0f / 60.0f);
        ASSERT_TRUE(c.crossed) << real.turnRate;
        // Wider limits than the 0.6 and 8 degrees above, because the first part of the turn is
        // ridden before the estimate has settled.
        EXPECT_LT(std::abs(c.across), 1.2f) << real.turnRate;
        EXPECT_LT(std::abs(c.heading), 10.0f) << real.turnRate;
    }
}

}  // namespace
