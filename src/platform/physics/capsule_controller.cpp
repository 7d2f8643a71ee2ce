#include "platform/physics/capsule_controller.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/physics/capsule_query.h"
#include "platform/physics/collision_world.h"

namespace cr::physics {

namespace {

constexpr int kMaxSlides = 5;      // sweeps per slide: enough for a corner plus a slope
constexpr int kMaxRecoveries = 4;  // push-out passes per move
constexpr float kMinMove = 1e-5f;  // shorter remainders are dropped
// The skin gap is kept along the hit normal; at grazing hits the pull-back along the motion
// would grow without bound, so the approach cosine is floored.
constexpr float kMinApproach = 0.25f;
constexpr float kCeilingNormalY = -0.05f;  // normals pointing further down than this are ceilings
constexpr float kPenetrationSlop = 1e-4f;  // penetrations shallower than this are left alone
constexpr float kRecoveryGap = 1e-3f;      // pushed out this far past touching
constexpr float kPlaneEpsilon = 1e-6f;
// A capsule resting on a box edge meets it with a tilted normal. To tell an edge from a steep
// slope, a short ray looks at the face just beyond the contact point.
constexpr float kEdgeNormalMinY = 0.05f;
constexpr float kEdgeProbe = 0.03f;
constexpr float kEdgeRise = 0.15f;
// A step is only taken when it gets noticeably further than walking into the obstacle did.
constexpr float kMinStepGain = 1e-3f;
constexpr float kStepHeightSlack = 1e-3f;
// Sweeps look this much further than the skin width: the capsule rests a little beyond the
// skin (Bullet stops a sweep just short of contact), and must still feel what it rests on.
constexpr float kLookAheadSlack = 0.005f;

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
// Longer moves are shortened to this: far beyond any course, and short enough that lengths
// and sweep fractions stay meaningful in single precision.
constexpr float kMaxMove = 1e5f;

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The displacement a move will use: no motion for non-finite input, shortened if too long.
glm::vec3 usableMotion(const glm::vec3& v) {
    if (!finite(v)) return glm::vec3(0.0f);
    const float largest = std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
    if (largest <= kMaxMove) return v;
    const glm::vec3 scaled = v / largest;  // scale first: squaring huge parts would overflow
    return scaled * (kMaxMove / glm::length(scaled));
}

glm::vec3 horizontalUnit(const glm::vec3& v) {
    const glm::vec3 h{v.x, 0.0f, v.z};
    const float len = glm::length(h);
    return len > 1e-4f ? h / len : glm::vec3(0.0f);
}

}  // namespace

// What one phase of a move did: the capsule centres it passed through and what it touched.
struct CapsuleController::Trace {
    explicit Trace(std::vector<glm::vec3>* out) : points(out) {}

    std::vector<glm::vec3>* points;
    CollisionFlags flags;
    bool ground = false;
    bool wallBlocked = false;
    float groundHeight = 0.0f;  // height of the latest ground contact point, when known

    void touch(const glm::vec3& normal, bool isGround, float pointHeight = 0.0f) {
        if (isGround) {
            flags.below = true;
            ground = true;
            groundHeight = pointHeight;
        } else if (normal.y < kCeilingNormalY) {
            flags.above = true;
        } else {
            flags.sides = true;
        }
    }
    void absorb(const Trace& other) {
        points->insert(points->end(), other.points->begin(), other.points->end());
        flags.sides |= other.flags.sides;
        flags.above |= other.flags.above;
        flags.below |= other.flags.below;
        ground |= other.ground;
    }
};

CapsuleSettings CapsuleSettings::sanitized() const {
    const CapsuleSettings fallback;
    CapsuleSettings s = *this;
    if (!std::isfinite(s.radius) || s.radius <= 0.0f) s.radius = fallback.radius;
    if (!std::isfinite(s.height)) s.height = fallback.height;
    s.height = std::max(s.height, 2.0f * s.radius);
    if (!finite(s.centre)) s.centre = fallback.centre;
    s.skinWidth = std::isfinite(s.skinWidth) ? std::max(s.skinWidth, 0.0f) : fallback.skinWidth;
    s.stepOffset = std::isfinite(s.stepOffset) ? std::max(s.stepOffset, 0.0f) : fallback.stepOffset;
    s.slopeLimit =
        std::isfinite(s.slopeLimit) ? std::clamp(s.slopeLimit, 0.0f, 90.0f) : fallback.slopeLimit;
    return s;
}

CapsuleController::CapsuleController(const CapsuleSettings& settings, const glm::vec3& position) {
    setSettings(settings);
    setPosition(position);
}

CapsuleController::~CapsuleController() = default;
CapsuleController::CapsuleController(CapsuleController&&) noexcept = default;
CapsuleController& CapsuleController::operator=(CapsuleController&&) noexcept = default;

void CapsuleController::setSettings(const CapsuleSettings& settings) {
    settings_ = settings.sanitized();
    query_ = std::make_unique<detail::CapsuleQuery>(settings_.radius, settings_.height);
    zones_.reshaped();
    // Vertical walls (normal.y == 0) never count as ground, even with a 90 degree limit.
    minGroundNormalY_ = std::max(std::cos(glm::radians(settings_.slopeLimit)), 1e-3f);
}

void CapsuleController::setPosition(const glm::vec3& position) {
    if (finite(position)) position_ = position;
}

void CapsuleController::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!enabled) {
        grounded_ = false;
        zones_.clear();
    }
}

CollisionFlags CapsuleController::move(CollisionWorld& world, const glm::vec3& displacement) {
    if (!enabled_) return {};
    const glm::vec3 motion = usableMotion(displacement);
    const bool wasGrounded = grounded_;

    path_.clear();
    glm::vec3 centre = capsuleCentre();
    path_.push_back(centre);
    Trace trace{&path_};
    centre = recover(world, centre, trace);

    // Vertical and horizontal motion are swept separately: up first (a jump clears what it can
    // before moving on), then across, then down, so sliding across never eats into the fall and
    // ground contact is judged by a purely downward sweep.
    const glm::vec3 across{motion.x, 0.0f, motion.z};
    const float up = std::max(motion.y, 0.0f);
    const float down = std::max(-motion.y, 0.0f);
    if (up > 0.0f) centre = slide(world, centre, {0.0f, up, 0.0f}, SlideMode::Up, trace);

    plainPath_.clear();
    Trace plain{&plainPath_};
    glm::vec3 end = slide(world, centre, across, SlideMode::Across, plain);
    // Not rising: sweep down by the fall (or just the skin width, to feel the ground).
    if (up == 0.0f) end = slide(world, end, {0.0f, -down, 0.0f}, SlideMode::Down, plain);
    Trace* chosen = &plain;

    // Blocked by a wall while on the ground: try again from step-offset higher and keep that
    // try only if it lands on standable ground further along. A ledge higher than the step
    // offset blocks the raised capsule too, so it gains nothing and is refused.
    stepPath_.clear();
    Trace stepped{&stepPath_};
    if (plain.wallBlocked && up == 0.0f && wasGrounded && settings_.stepOffset > 0.0f) {
        Trace probe{&stepPath_};  // rising to try a step is not a collision worth reporting
        const glm::vec3 raised =
            slide(world, centre, {0.0f, settings_.stepOffset, 0.0f}, SlideMode::Up, probe);
        const float rise = raised.y - centre.y;
        if (rise > kMinMove) {
            const glm::vec3 over = slide(world, raised, across, SlideMode::Across, stepped);
            Trace landing{&stepPath_};
            const glm::vec3 landed =
                slide(world, over, {0.0f, -(rise + down), 0.0f}, SlideMode::Down, landing);
            const glm::vec3 heading = horizontalUnit(across);
            const float gainPlain = glm::dot(end - centre, heading);
            const float gainStepped = glm::dot(landed - centre, heading);
            // What was stepped onto is measured where the capsule landed on it, from the ground
            // it stood on: the rounded bottom can roll over an edge a little higher than the
            // raise, or perch on a higher edge, and neither may let it climb past the offset.
            const float standingOn = centre.y - query_->halfHeight() - settings_.skinWidth;
            const bool lowEnough =
                landing.groundHeight - standingOn <= settings_.stepOffset + kStepHeightSlack;
            if (landing.ground && lowEnough && gainStepped > gainPlain + kMinStepGain) {
                stepped.flags.below = true;
                stepped.ground = true;
                stepped.flags.sides |= landing.flags.sides;
                stepped.flags.above |= landing.flags.above;
                end = landed;
                chosen = &stepped;
            }
        }
    }
    trace.absorb(*chosen);

    position_ = end - settings_.centre;
    grounded_ = trace.ground;
    zones_.update(world, *query_, path_);
    return trace.flags;
}

glm::vec3 CapsuleController::recover(CollisionWorld& world, glm::vec3 centre, Trace& trace) {
    for (int pass = 0; pass < kMaxRecoveries; ++pass) {
        const auto found = query_->penetrations(world, centre, kPenetrationSlop);
        if (found.empty()) break;
        glm::vec3 push(0.0f);
        for (const detail::Penetration& p : found) {
            push += p.normal * (p.depth + kRecoveryGap);
            trace.touch(p.normal, walkable(p.normal));
        }
        centre += push;
        trace.points->push_back(centre);
    }
    return centre;
}

glm::vec3 CapsuleController::slide(CollisionWorld& world, glm::vec3 centre,
                                   const glm::vec3& displacement, SlideMode mode,
                                   Trace& trace) const {
    const float skin = settings_.skinWidth;
    glm::vec3 remaining = displacement;
    std::array<glm::vec3, kMaxSlides> planes{};
    int planeCount = 0;
    for (int i = 0; i < kMaxSlides; ++i) {
        float length = glm::length(remaining);
        glm::vec3 dir(0.0f);
        if (length >= kMinMove) {
            dir = remaining / length;
        } else if (mode == SlideMode::Down && i == 0) {
            dir = -kUp;  // no fall: probe the skin width below for ground
            length = 0.0f;
        } else {
            break;
        }
        // Look one skin width further than the motion so the gap is kept on arrival too.
        const auto hit =
            query_->sweep(world, centre, centre + dir * (length + skin + kLookAheadSlack));
        if (!hit) {
            if (length > 0.0f) {
                centre += dir * length;
                trace.points->push_back(centre);
            }
            break;
        }
        const float approach = std::max(-glm::dot(dir, hit->normal), kMinApproach);
        const float travel = std::clamp(hit->distance - skin / approach, 0.0f, length);
        if (travel > 0.0f) {
            centre += dir * travel;
            trace.points->push_back(centre);
        }
        remaining = dir * (length - travel);

        const glm::vec3& n = hit->normal;
        bool ground = walkable(n);
        if (!ground && mode == SlideMode::Down && n.y > kEdgeNormalMinY) {
            ground = supportsFromBelow(world, centre, hit->point);
        }
        trace.touch(n, ground, hit->point.y);

        glm::vec3 plane = n;
        if (mode == SlideMode::Up) break;              // stops under a ceiling
        if (mode == SlideMode::Down && ground) break;  // landed
        if (mode == SlideMode::Across && ground) {
            // Ground slopes are followed at full horizontal speed: keep the horizontal remainder
            // and lift it onto the slope (projecting would slow every climb by cos^2).
            remaining.y = -(n.x * remaining.x + n.z * remaining.z) / n.y;
        } else if (mode == SlideMode::Across) {
            // A wall only takes away horizontal motion: pushing into it must not lift the capsule
            // (that would climb anything), and height won on a slope before is given up.
            trace.wallBlocked = true;
            plane = horizontalUnit(n);
            remaining.y = 0.0f;
        }
        if (plane == glm::vec3(0.0f)) break;
        remaining -= glm::dot(remaining, plane) * plane;

        // Sliding off this plane must not push back into an earlier one (corners): then follow
        // the crease between the two, and stop if even that runs into a plane. The sweeps would
        // stop it anyway; this saves the sweeps that would find out.
        for (int j = 0; j < planeCount; ++j) {
            if (glm::dot(remaining, planes[j]) >= -kPlaneEpsilon) continue;
            const glm::vec3 crease = glm::cross(planes[j], plane);
            const float creaseLength = glm::length(crease);
            if (creaseLength < 1e-4f) {
                remaining = glm::vec3(0.0f);
            } else {
                const glm::vec3 along = crease / creaseLength;
                remaining = along * glm::dot(remaining, along);
            }
            break;
        }
        planes[static_cast<std::size_t>(planeCount++)] = plane;
        for (int j = 0; j < planeCount; ++j) {
            if (glm::dot(remaining, planes[j]) < -kPlaneEpsilon) remaining = glm::vec3(0.0f);
        }
        // A slide may turn the motion but never reverse it against what was asked for.
        if (glm::dot(remaining, displacement) <= 0.0f) break;
    }
    return centre;
}

bool CapsuleController::supportsFromBelow(const CollisionWorld& world, const glm::vec3& centre,
                                          const glm::vec3& point) const {
    const glm::vec3 outward = horizontalUnit(point - centre);
    if (outward == glm::vec3(0.0f)) return false;  // straight below: the normal was the face's
    const glm::vec3 probe = point + outward * kEdgeProbe;
    const auto normal = detail::CapsuleQuery::surfaceNormal(world, probe + kUp * kEdgeRise,
                                                            probe - kUp * kEdgeRise);
    return normal && walkable(*normal);
}

}  // namespace cr::physics
