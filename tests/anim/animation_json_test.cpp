/*
 * Checks that clip set JSON is turned into animation clips, and that bad input gives an error
 * naming the file and the place in it. Most parser tests start from the one valid document of
 * validSet(), change a single thing or tighten a single limit, and pass the dumped text to
 * parseClipSet. The error cases are a table in which each row pairs an edit with the message it
 * must cause. The last group loads the horse's clip file once, shares the result between its
 * tests, and checks the motion by sampling the clips and turning direction vectors with the
 * sampled rotations.
 */
#include "platform/anim/animation_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <set>

namespace cr {
namespace {

using Json = nlohmann::json;

// A small valid clip set; each error case breaks one thing in it.
Json validSet() {
    // The variety is deliberate: Spin leaves out wrap so that the default is used, one target is
    // empty, one quaternion has length 2, and rotations come in both forms. The error rows and
    // limit tests rely on these names, counts and times, so a change here can alter which error
    // comes first.
    return Json::parse(R"({
      "version": 1,
      "clips": [
        { "name": "Nod", "length": 2.0, "wrap": "hold",
          "tracks": [
            { "target": "Body/Neck",
              "position": [ { "t": 0.0, "value": [0, 1, 0] }, { "t": 2.0, "value": [0, 2, 0] } ],
              "rotation": [ { "t": 0.0, "euler": [0, 90, 0] },
                            { "t": 1.0, "quat": [0, 0, 0, 2] } ] },
            { "target": "", "rotation": [ { "t": 0.5, "euler": [0, 0, 0] } ] }
          ] },
        { "name": "Spin", "length": 1.0,
          "tracks": [ { "target": "Body", "rotation": [ { "t": 0, "quat": [0, 1, 0, 0] } ] } ] }
      ]
    })");
}

TEST(ClipSetJson, ReadsEveryFieldOfAValidSet) {
    // The document is dumped back to text so that it takes the same path through the parser as a
    // file's contents.
    const ClipSetResult r = parseClipSet(validSet().dump(), "set.json");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.clips.size(), 2u);
    const AnimationClip& nod = r.clips[0];
    EXPECT_EQ(nod.name, "Nod");
    EXPECT_FLOAT_EQ(nod.length, 2.0f);
    EXPECT_EQ(nod.wrap, WrapMode::Hold);
    ASSERT_EQ(nod.tracks.size(), 2u);
    EXPECT_EQ(nod.tracks[0].target, "Body/Neck");
    // A wholly empty target is allowed, unlike an empty part inside a path such as Body//Neck,
    // which an error row below rejects.
    EXPECT_EQ(nod.tracks[1].target, "");
    ASSERT_EQ(nod.tracks[0].positions.size(), 2u);
    EXPECT_EQ(nod.tracks[0].positions[1].value, glm::vec3(0, 2, 0));
    ASSERT_EQ(nod.tracks[0].rotations.size(), 2u);
    // Euler degrees: y 90 turns forward to the right.
    const glm::vec3 f = nod.tracks[0].rotations[0].value * glm::vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 1.0f, 1e-5f);
    // Quaternions are x, y, z, w and normalised: [0, 0, 0, 2] is no turn at all.
    const glm::quat q = nod.tracks[0].rotations[1].value;
    EXPECT_NEAR(q.w, 1.0f, 1e-6f);
    EXPECT_EQ(r.clips[1].wrap, WrapMode::Loop);                      // the default
    const glm::quat spin = r.clips[1].tracks[0].rotations[0].value;  // 180 about y
    // A quaternion stores half the angle, so a half turn about y has y = sin 90 = 1 and w = cos 90
    // = 0.
    EXPECT_NEAR(spin.y, 1.0f, 1e-6f);
    EXPECT_NEAR(spin.w, 0.0f, 1e-6f);
}

// One row of the error table. The text in what also becomes part of the test's name, so it must
// stay unique after its punctuation and spaces are replaced.
struct BadCase {
    const char* what;
    // Edits the parsed document in place, before it is dumped and read again.
    std::function<void(Json&)> breakIt;
    const char* expected;  // the path and message the error must hold
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter by its
// short label; otherwise it would fall back to printing the raw bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.what;
}

class ClipSetErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(ClipSetErrorTest, NamesTheFileAndTheJsonPath) {
    Json doc = validSet();
    GetParam().breakIt(doc);
    const ClipSetResult r = parseClipSet(doc.dump(), "set.json");
    ASSERT_FALSE(r.ok());
    // One fault anywhere discards the whole set, so callers never get the clips that came before
    // it.
    EXPECT_TRUE(r.clips.empty());
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(r.error.rfind("set.json: ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(GetParam().expected), std::string::npos) << r.error;
}

// Returns a reference into the document, so edits through it change the document itself. Indexing
// a mutable Json object with a missing key also creates that key, which is how the rows add fields
// such as a misspelt one.
Json& clip0(Json& d) {
    return d["clips"][0];
}
Json& track0(Json& d) {
    return d["clips"][0]["tracks"][0];
}

// Each row becomes a test of its own. Rows change one thing against validSet(), whose first clip
// is 2 s long: a key moved to time 5 falls outside [0, 2], and a second rotation key moved from 1
// to 0 ties with the first, which shows that times must strictly increase and not merely stay in
// order.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipSetErrorTest,
    ::testing::Values(
        BadCase{"not an object", [](Json& d) { d = Json::array(); },
                "top level: expected an object, got an array of 0"},
        BadCase{"no clips", [](Json& d) { d.erase("clips"); }, "clips: missing"},
        BadCase{"clips not an array", [](Json& d) { d["clips"] = 3; },
                "clips: expected an array, got number"},
        BadCase{"version", [](Json& d) { d["version"] = 2; }, "version: unsupported version"},
        BadCase{"no name", [](Json& d) { clip0(d).erase("name"); }, "clips[0].name: missing"},
        BadCase{"name type", [](Json& d) { clip0(d)["name"] = 5; },
                "clips[0].name: expected a string, got number"},
        BadCase{"empty name", [](Json& d) { clip0(d)["name"] = ""; },
                "clips[0].name: must not be empty"},
        BadCase{"twin names", [](Json& d) { d["clips"][1]["name"] = "Nod"; },
                "clips[1].name: a second clip named 'Nod'"},
        BadCase{"length type", [](Json& d) { clip0(d)["length"] = "2"; },
                "clips[0].length: expected a number, got string"},
        BadCase{"zero length", [](Json& d) { clip0(d)["length"] = 0; },
                "clips[0].length: must be above 0"},
        BadCase{"wrap mode", [](Json& d) { clip0(d)["wrap"] = "pingpong"; },
                "clips[0].wrap: unknown wrap mode 'pingpong'"},
        BadCase{"no tracks", [](Json& d) { clip0(d).erase("tracks"); }, "clips[0].tracks: missing"},
        BadCase{"empty tracks", [](Json& d) { clip0(d)["tracks"] = Json::array(); },
                "clips[0].tracks: a clip needs at least one track"},
        BadCase{"misspelt field", [](Json& d) { track0(d)["rotaton"] = Json::array(); },
                "clips[0].tracks[0].rotaton: unknown field"},
        BadCase{"no target", [](Json& d) { track0(d).erase("target"); },
                "clips[0].tracks[0].target: missing"},
        BadCase{"empty path part", [](Json& d) { track0(d)["target"] = "Body//Neck"; },
                "clips[0].tracks[0].target: 'Body//Neck' has an empty part"},
        BadCase{"twin targets", [](Json& d) { clip0(d)["tracks"][1]["target"] = "Body/Neck"; },
                "clips[0].tracks[1].target: a second track for 'Body/Neck'"},
        BadCase{"no keys",
                [](Json& d) {
                    // Both lists have to go, since a track with only one of them is valid; the
                    // second track of Nod has rotation keys alone.
                    track0(d).erase("position");
                    track0(d).erase("rotation");
                },
                "clips[0].tracks[0]: a track needs position or rotation keys"},
        BadCase{"keys not an array", [](Json& d) { track0(d)["position"] = Json::object(); },
                "clips[0].tracks[0].position: expected an array of keys, got object"},
        BadCase{"time type", [](Json& d) { track0(d)["rotation"][1]["t"] = "1"; },
                "clips[0].tracks[0].rotation[1].t: expected a number, got string"},
        BadCase{"time missing", [](Json& d) { track0(d)["position"][0].erase("t"); },
                "clips[0].tracks[0].position[0].t: missing"},
        BadCase{"time past the end", [](Json& d) { track0(d)["position"][1]["t"] = 5; },
                "clips[0].tracks[0].position[1].t: time 5 is outside the clip [0, 2]"},
        BadCase{"times out of order", [](Json& d) { track0(d)["rotation"][1]["t"] = 0; },
                "clips[0].tracks[0].rotation[1].t: time 0 does not come after"},
        BadCase{"value size",
                [](Json& d) {
                    // The braces make a JSON array of two numbers, one short of a position.
                    track0(d)["position"][0]["value"] = {1, 2};
                },
                "clips[0].tracks[0].position[0].value: expected an array of 3 numbers, got an "
                "array of 2"},
        BadCase{"value element", [](Json& d) { track0(d)["position"][0]["value"][1] = "a"; },
                "clips[0].tracks[0].position[0].value[1]: expected a number, got string"},
        BadCase{"euler type", [](Json& d) { track0(d)["rotation"][0]["euler"] = true; },
                "clips[0].tracks[0].rotation[0].euler: expected an array of 3 numbers, got "
                "boolean"},
        BadCase{"euler and quat",
                [](Json& d) {
                    // This key already holds euler, so adding a valid quat gives it both forms.
                    track0(d)["rotation"][0]["quat"] = {0, 0, 0, 1};
                },
                "clips[0].tracks[0].rotation[0]: a rotation key needs exactly one"},
        BadCase{"neither euler nor quat", [](Json& d) { track0(d)["rotation"][0].erase("euler"); },
                "clips[0].tracks[0].rotation[0]: a rotation key needs exactly one"},
        BadCase{"zero quat",
                [](Json& d) {
                    // A quaternion is divided by its length when read, which zero length makes
                    // impossible, so it has to be refused.
                    track0(d)["rotation"][1]["quat"] = {0, 0, 0, 0};
                },
                "clips[0].tracks[0].rotation[1].quat: a quaternion of zero length"}),
    [](const auto& param) {
        // Test names may hold only letters, digits and underscores, so "not an object" becomes
        // "not_an_object". The cast matters because isalnum is undefined for negative char values.
        std::string name = param.param.what;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(ClipSetJson, TextThatIsNotJsonSaysWhere) {
    const ClipSetResult r = parseClipSet("{\n  \"clips\": [ }\n", "broken.json");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error.find("broken.json: not valid JSON"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("line 2"), std::string::npos) << r.error;
    EXPECT_FALSE(parseClipSet("", "empty.json").ok());
}

TEST(ClipSetJson, LimitsStopOversizedContent) {
    ClipSetLimits limits;
    // Nod's first track has two position keys, one over this limit, and position is reported
    // before its two rotation keys are.
    limits.maxKeysPerTrack = 1;
    ClipSetResult r = parseClipSet(validSet().dump(), "set.json", limits);
    EXPECT_NE(r.error.find("clips[0].tracks[0].position: more than 1 keys"), std::string::npos)
        << r.error;

    // Limits go back to their defaults before each case, so only the one set next can be what
    // stops the parse.
    limits = {};
    limits.maxTracksPerClip = 1;
    r = parseClipSet(validSet().dump(), "set.json", limits);
    EXPECT_NE(r.error.find("clips[0].tracks: more than 1 tracks"), std::string::npos) << r.error;

    limits = {};
    limits.maxClips = 1;
    r = parseClipSet(validSet().dump(), "set.json", limits);
    EXPECT_NE(r.error.find("clips: more than 1 clips"), std::string::npos) << r.error;

    limits = {};
    // The limit includes its own value and covers targets as well as clip names: "Nod" is exactly
    // 3 bytes and passes, so the error comes from the 9 bytes of "Body/Neck".
    limits.maxNameBytes = 3;
    r = parseClipSet(validSet().dump(), "set.json", limits);
    EXPECT_NE(r.error.find("clips[0].tracks[0].target: longer than 3 bytes"), std::string::npos)
        << r.error;

    limits = {};
    // The size is a matter of the whole text, so this message follows the file name directly, with
    // no JSON path.
    limits.maxFileBytes = 64;
    r = parseClipSet(validSet().dump(), "set.json", limits);
    EXPECT_NE(r.error.find("set.json: larger than 64 bytes"), std::string::npos) << r.error;

    Json longClip = validSet();
    // No limits are passed for this one, so it pins the default maximum of 600 for a clip's
    // length.
    longClip["clips"][0]["length"] = 1e6;
    r = parseClipSet(longClip.dump(), "set.json");
    EXPECT_NE(r.error.find("clips[0].length: must be above 0 and at most 600"), std::string::npos)
        << r.error;

    // The brackets balance, so the text is well-formed JSON and depth, not syntax, is what the
    // error must report.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    r = parseClipSet(deep, "deep.json");
    EXPECT_NE(r.error.find("deep.json: nested deeper than"), std::string::npos) << r.error;
}

TEST(ClipSetJson, MissingFilesGiveAnError) {
    const ClipSetResult r = loadClipSetFile("/nonexistent/anims.json");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error.find("/nonexistent/anims.json"), std::string::npos) << r.error;
    EXPECT_FALSE(loadClipSetFile(CR_CONTENT_DIR).ok());  // a folder, not a file
}

// The horse's clips as the game ships them.
class HorseClips : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite, so the file is read and parsed a single time.
    // The tests only read the shared result; changing it in one would affect the others.
    static void SetUpTestSuite() {
        result_ = new ClipSetResult(loadClipSetFile(CR_CONTENT_DIR "/anims/horse.json"));
    }
    static void TearDownTestSuite() {
        delete result_;
        result_ = nullptr;
    }
    // Returns a pointer into the shared result, valid until the suite is torn down, or null when
    // no clip has that name. After a failed load there may be nothing to find, which is why the
    // tests assert ok() first.
    static const AnimationClip* clip(std::string_view name) {
        for (const AnimationClip& c : result_->clips) {
            if (c.name == name) return &c;
        }
        return nullptr;
    }
    static ClipSetResult* result_;
};

ClipSetResult* HorseClips::result_ = nullptr;

TEST_F(HorseClips, LoadWithTheFourClipsAndTheirTimings) {
    ASSERT_TRUE(result_->ok()) << result_->error;
    ASSERT_EQ(result_->clips.size(), 4u);
    const AnimationClip* idle = clip("IdleA");
    const AnimationClip* walk = clip("Walk");
    const AnimationClip* run = clip("Run");
    const AnimationClip* jump = clip("Jump");
    ASSERT_TRUE(idle && walk && run && jump);
    EXPECT_EQ(idle->wrap, WrapMode::Loop);
    EXPECT_EQ(walk->wrap, WrapMode::Loop);
    EXPECT_EQ(run->wrap, WrapMode::Loop);
    EXPECT_EQ(jump->wrap, WrapMode::Hold);
    EXPECT_FLOAT_EQ(jump->length, 0.6f);  // shorter than any flight: no bounce on landing
    EXPECT_NEAR(walk->length, 1.0f, 0.2f);
    EXPECT_NEAR(run->length, 0.6f, 0.1f);
    EXPECT_LT(run->length, walk->length);
}

TEST_F(HorseClips, EveryClipPosesTheSameBonesAndLoopsJoinUp) {
    ASSERT_TRUE(result_->ok()) << result_->error;
    // Holds the targets of the first clip, the reference for all later ones. Sets are compared, so
    // clips may list their tracks in different orders.
    std::set<std::string> first;
    for (const AnimationClip& c : result_->clips) {
        std::set<std::string> targets;
        for (const AnimationTrack& t : c.tracks)
            targets.insert(t.target);
        // Every clip sets the same bones, so switching clips never leaves a leg where the last
        // one put it. (That they are the skinned horse's bones is checked with its mesh.)
        if (first.empty()) first = targets;
        EXPECT_EQ(targets, first) << c.name;
        EXPECT_TRUE(targets.contains("Body/Trunk")) << c.name;
        if (c.wrap != WrapMode::Loop) continue;
        const std::vector<TrackPose> start = c.sample(0.0f);
        // Sampling at exactly the length would wrap a looping clip to time 0 and compare the start
        // with itself, so this stops just short of the end.
        const std::vector<TrackPose> end = c.sample(c.length - 1e-4f);
        for (std::size_t i = 0; i < start.size(); ++i) {
            EXPECT_LT(glm::distance(start[i].position, end[i].position), 1e-3f)
                << c.name << " " << c.tracks[i].target;
            // A quaternion and its negative are the same rotation, hence the absolute value. The
            // dot product is the cosine of half the angle between the two, so 0.9999 allows a jump
            // of about 1.6 degrees.
            EXPECT_GT(std::fabs(glm::dot(start[i].rotation, end[i].rotation)), 0.9999f)
                << c.name << " " << c.tracks[i].target;
        }
    }
}

TEST_F(HorseClips, LegsSwingAboutXAndTheJumpFoldsTheForelegsAndLandsLevel) {
    ASSERT_TRUE(result_->ok()) << result_->error;
    const AnimationClip* walk = clip("Walk");
    ASSERT_NE(walk, nullptr);
    // findTrack gives -1 for a target it does not have, so the result is checked before it is used
    // as an index into the poses.
    const int leg = walk->findTrack("Body/ForearmL");
    ASSERT_GE(leg, 0);
    float reach = 0.0f;
    for (float t = 0.0f; t < walk->length; t += 0.05f) {
        // Turns a leg that points straight down. A rotation about x keeps its x at 0, and z
        // becomes the sine of the swing, so the reach of 0.2 asked for below means at least about
        // 11.5 degrees.
        const glm::vec3 foot =
            walk->sample(t)[static_cast<std::size_t>(leg)].rotation * glm::vec3(0, -1, 0);
        EXPECT_NEAR(foot.x, 0.0f, 1e-4f) << "legs swing fore and aft only";
        reach = std::max(reach, std::fabs(foot.z));
    }
    EXPECT_GT(reach, 0.2f) << "the leg hardly swings";

    const AnimationClip* jump = clip("Jump");
    const AnimationClip* idle = clip("IdleA");
    ASSERT_TRUE(jump && idle);
    const int trunk = jump->findTrack("Body/Trunk");
    const int forearm = jump->findTrack("Body/ForearmL");
    ASSERT_GE(trunk, 0);
    ASSERT_GE(forearm, 0);
    // All three start at 0, the value for a level trunk and a straight foreleg, so only real
    // movement in the named direction can push them past their thresholds.
    float noseUp = 0.0f, noseDown = 0.0f, kneesUp = 0.0f;
    for (float t = 0.0f; t <= jump->length; t += 0.02f) {
        const std::vector<TrackPose> pose = jump->sample(t);
        // The height of the turned forward vector is the sine of the trunk's pitch: 0.25 is about
        // 14.5 degrees nose up and -0.1 about 5.7 degrees nose down.
        const float nose = (pose[std::size_t(trunk)].rotation * glm::vec3(0, 0, 1)).y;
        noseUp = std::max(noseUp, nose);
        noseDown = std::min(noseDown, nose);
        // A tucked foreleg: the forearm turned forward to the horizontal or beyond.
        kneesUp = std::max(kneesUp, (pose[std::size_t(forearm)].rotation * glm::vec3(0, -1, 0)).z);
    }
    EXPECT_GT(noseUp, 0.25f) << "the forehand rises at take-off";
    EXPECT_LT(noseDown, -0.1f) << "the forehand comes down to land";
    EXPECT_GT(kneesUp, 0.9f) << "the forelegs fold over the fence";
    // Held after its end, the jump stands as the idle starts, so the fade back is short.
    const TrackPose landed = jump->sample(jump->length + 5.0f)[std::size_t(trunk)];
    const TrackPose rest = idle->sample(0.0f)[std::size_t(idle->findTrack("Body/Trunk"))];
    EXPECT_LT(glm::distance(landed.position, rest.position), 1e-3f);
    // The absolute w is the cosine of half the rotation angle, so a value near 1 means that the
    // trunk has hardly any turn left, whichever sign the quaternion has.
    EXPECT_GT(std::fabs(landed.rotation.w), 0.9999f);
}

}  // namespace
}  // namespace cr
