#pragma once
// A rider at one fence of a shipped course, for measuring the course: the play scene of the
// content folder, the horse put on the approach to a fence at full stick, and a jump pressed
// through one of the player's own inputs at a chosen distance before the poles. Reports the peak
// of the jump and the fence's zones touched. Used by the jump tests and the course report; it
// moves the horse by hand between approaches, so it measures the course, not a ride.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "level/game_manager.h"
#include "level/main_script.h"
#include "platform/anim/animation_system.h"
#include "platform/app/content_kinds.h"
#include "platform/audio/audio_system.h"
#include "platform/core/content_folder.h"
#include "platform/core/world.h"
#include "platform/physics/physics_system.h"
#include "platform/scene/build_list.h"
#include "platform/ui/push_button.h"
#include "platform/ui/ui_system.h"
#include "state/static_variables.h"

namespace game::measure {

enum class JumpPath {
    Touch,     // a finger taps the on-screen jump button (down, then up a frame later)
    SpaceKey,  // the Space key held for a tenth of a second
    ScriptTap  // the input button "Jump" tapped for one frame, as `tap Jump` in a script does
};

inline const char* nameOf(JumpPath path) {
    switch (path) {
        case JumpPath::Touch:
            return "touch";
        case JumpPath::SpaceKey:
            return "space";
        case JumpPath::ScriptTap:
            return "tap";
    }
    return "?";
}

struct FenceResult {
    std::vector<std::string> zones;  // zones of the fence touched, in order ("Clear", "Knock")
    float peak = 0.0f;               // highest point of the horse above its take-off height
    bool clean() const { return zones == std::vector<std::string>{"Clear"}; }
};

// Runs a queued action at the start of the next frame, in the input phase, where the window's
// events are handled.
class InputFeeder : public cr::WorldSystem {
  public:
    std::function<void(cr::World&)> next;
    void frameStarted(cr::World& world) override {
        if (!next) return;
        auto action = std::move(next);
        next = nullptr;
        action(world);
    }
};

class FenceRig {
  public:
    FenceRig(const std::string& content, int level, int animal) : level_(level) {
        StaticVariables::restoreInitialValues();
        StaticVariables::levelId = level;
        StaticVariables::PlayerID = animal;
        cr::setContentFolder(content);
        cr::registerContentKinds(content);
        world.setLogToStderr(false);
        world.trace().openInMemory();
        std::string errors;
        if (!cr::loadBuildList(content + "/scenes/build_list.json", world.sceneList(), errors))
            fail(errors);
        ui = &cr::installUi(world, nullptr);
        feeder = &world.addSystem(std::make_unique<InputFeeder>());
        cr::installPhysics(world);
        cr::installAnimation(world);
        cr::installAudio(world, false);
        if (!world.loadNow("Play")) fail("the play scene does not load");
        world.runFrame(1.0 / 60.0);
        std::string why;
        if (!ui->click("OkButton", why)) fail(why);
        world.runFrame(1.0 / 60.0);
    }

    GameManager& manager() { return *GameManager::Instance(world); }
    cr::Entity& rider() { return *manager()._player; }
    std::string fencePath(int fence) const {
        return "Courses/Course" + std::to_string(level_) + "/Jump" + std::to_string(fence);
    }
    cr::Entity* fence(int n) { return world.findByPath(fencePath(n)); }

    // Places the horse `runUp` units before fence `n` on its line, facing it, lets it stand for
    // half a second, then rides at it at full stick and presses jump through `path` when the horse
    // is `takeOff` units before the poles. `dt(i)` is the length of frame i; `phase` is the length
    // of one extra frame before the approach, which shifts where the frames fall against the fixed
    // physics steps. A negative `takeOff` rides through. Rides until 8 units past the poles.
    FenceResult jumpAt(int n, JumpPath path, float takeOff, const std::function<double(int)>& dt,
                       double phase = 0.0, float runUp = 12.0f) {
        return rideLine(n, {takeOff}, path, dt, phase, runUp);
    }

    // The same along a line of fences from fence `first`: the press for fence first + i comes at
    // `takeOffs[i]` units before its poles. The result is the last fence's, so the ones before it
    // set up what it meets: where the horse lands and when the jump button is free again.
    FenceResult rideLine(int first, const std::vector<float>& takeOffs, JumpPath path,
                         const std::function<double(int)>& dt, double phase = 0.0,
                         float runUp = 12.0f) {
        FenceResult out;
        std::vector<cr::Entity*> fences;
        for (std::size_t i = 0; i < takeOffs.size(); ++i) {
            cr::Entity* f = fence(first + static_cast<int>(i));
            if (!f) {
                fail("no fence at " + fencePath(first + static_cast<int>(i)));
                return out;
            }
            fences.push_back(f);
        }
        // The last jump's routines end and the button comes back before the next approach.
        world.controls().setStickOverride("CharacterMove", {0.0f, 0.0f});
        for (int i = 0; i < 600 && !(jumpButtonFree() && i > 30); ++i)
            world.runFrame(1.0 / 60.0);
        // Each approach is judged on its own: earlier knocks must not reach the fault limit, nor
        // the clock run out.
        manager().FaultCounter = 0;
        manager().HurdleCounter = 0;
        if (MainScript* clock = manager()._mainscriptObject.get()) clock->TargetTime = 1000.0f;
        const glm::vec3 forward = fences.front()->directionToWorld({0, 0, 1});
        rider().setPosition(fences.front()->position() - forward * runUp);
        rider().setRotation(fences.front()->rotation());
        if (phase > 0.0) step(phase);
        int frame = 0;
        for (double t = 0; t < 0.5; ++frame)
            t += step(dt(frame));
        std::size_t traceFrom = world.trace().lines().size();
        float ground = rider().position().y;
        world.controls().setStickOverride("CharacterMove", {0.0f, 1.0f});
        std::size_t target = 0;
        bool pressed = false;
        int releaseIn = -1;
        double held = 0.0;
        for (int guard = 0; guard < 20000; ++guard, ++frame) {
            const float before = glm::dot(fences[target]->position() - rider().position(), forward);
            const bool last = target + 1 == fences.size();
            if (before < (last ? -8.0f : -1.0f)) {
                if (last) break;
                ++target;  // on to the next fence of the line
                pressed = false;
                traceFrom = world.trace().lines().size();
                out.peak = 0.0f;
                continue;
            }
            if (!pressed && takeOffs[target] >= 0.0f && before <= takeOffs[target]) {
                pressed = true;
                press(path);
                releaseIn = 1;
                held = 0.0;
                ground = rider().position().y;
            } else if (releaseIn > 0) {
                if (path != JumpPath::SpaceKey || held >= 0.1) {
                    release(path);
                    releaseIn = 0;
                }
            }
            const double d = step(dt(frame));
            held += d;
            out.peak = std::max(out.peak, rider().position().y - ground);
        }
        const std::string prefix = fencePath(first + static_cast<int>(target)) + "/";
        const auto& lines = world.trace().lines();
        for (std::size_t i = traceFrom; i < lines.size(); ++i) {
            if (lines[i]["event"] != "contact") continue;
            const std::string object = lines[i]["object"];
            if (object.rfind(prefix, 0) == 0) out.zones.push_back(object.substr(prefix.size()));
        }
        return out;
    }

    // What went wrong setting up or riding, empty when nothing did.
    const std::string& error() const { return error_; }

    cr::World world;
    cr::UiSystem* ui = nullptr;
    InputFeeder* feeder = nullptr;

  private:
    void fail(const std::string& why) {
        if (error_.empty()) error_ = why;
    }
    double step(double dt) {
        world.runFrame(dt);
        return dt;
    }
    bool jumpButtonFree() {
        cr::PushButton* button = manager().JumpButton.get();
        return button && button->interactable();
    }
    glm::vec2 jumpButtonCentre() {
        cr::PushButton* button = manager().JumpButton.get();
        const auto rect = button ? ui->rectOf(button->entity()) : std::nullopt;
        if (!rect) fail("the jump button is not on the screen");
        return rect ? rect->centre() : glm::vec2(0.0f);
    }
    void press(JumpPath path) {
        switch (path) {
            case JumpPath::Touch: {
                const glm::vec2 at = jumpButtonCentre();
                feeder->next = [this, at](cr::World&) {
                    ui->handleEvent(cr::render::FingerEvent{7, cr::render::FingerPhase::Down, at});
                };
                break;
            }
            case JumpPath::SpaceKey:
                feeder->next = [this](cr::World&) {
                    ui->handleEvent(cr::render::KeyEvent{"space", true, false});
                };
                break;
            case JumpPath::ScriptTap:
                feeder->next = [](cr::World& w) { w.controls().tapButton("Jump"); };
                break;
        }
    }
    void release(JumpPath path) {
        switch (path) {
            case JumpPath::Touch: {
                const glm::vec2 at = jumpButtonCentre();
                feeder->next = [this, at](cr::World&) {
                    ui->handleEvent(cr::render::FingerEvent{7, cr::render::FingerPhase::Up, at});
                };
                break;
            }
            case JumpPath::SpaceKey:
                feeder->next = [this](cr::World&) {
                    ui->handleEvent(cr::render::KeyEvent{"space", false, false});
                };
                break;
            case JumpPath::ScriptTap:
                break;
        }
    }

    int level_;
    std::string error_;
};

}  // namespace game::measure
