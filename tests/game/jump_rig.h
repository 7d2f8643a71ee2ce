#pragma once
// A rider at one fence of a shipped course: the play scene of content/, the horse placed on the
// approach to a fence at full stick, and a jump pressed through one of the player's own inputs at
// a chosen distance before the poles. Reports the peak of the jump and the fence's zones touched.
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

namespace game::test {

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
    FenceRig(int level, int animal) : level_(level) {
        StaticVariables::restoreInitialValues();
        StaticVariables::levelId = level;
        StaticVariables::PlayerID = animal;
        cr::setContentFolder(CR_CONTENT_DIR);
        cr::registerContentKinds(CR_CONTENT_DIR);
        world.setLogToStderr(false);
        world.trace().openInMemory();
        std::string errors;
        EXPECT_TRUE(cr::loadBuildList(std::string(CR_CONTENT_DIR) + "/scenes/build_list.json",
                                      world.sceneList(), errors))
            << errors;
        ui = &cr::installUi(world, nullptr);
        feeder = &world.addSystem(std::make_unique<InputFeeder>());
        cr::installPhysics(world);
        cr::installAnimation(world);
        cr::installAudio(world, false);
        EXPECT_TRUE(world.loadNow("Play"));
        world.runFrame(1.0 / 60.0);
        std::string why;
        EXPECT_TRUE(ui->click("OkButton", why)) << why;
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
    // is `takeOff` units before the poles. `dt(i)` is the length of frame i. Rides until the horse
    // is 8 units past the poles.
    // `phase` is the length of one extra frame before the approach, which shifts where the
    // frames fall against the fixed physics steps. A negative `takeOff` rides through.
    FenceResult jumpAt(int n, JumpPath path, float takeOff, const std::function<double(int)>& dt,
                       double phase = 0.0, float runUp = 12.0f) {
        FenceResult out;
        cr::Entity* f = fence(n);
        if (!f) {
            ADD_FAILURE() << "no fence at " << fencePath(n);
            return out;
        }
        // The last jump's routines end and the button comes back before the next approach.
        world.controls().setStickOverride("CharacterMove", {0.0f, 0.0f});
        for (int i = 0; i < 600 && !(jumpButtonFree() && i > 30); ++i)
            world.runFrame(1.0 / 60.0);
        // Each approach is judged on its own: earlier knocks must not reach the fault limit.
        manager().FaultCounter = 0;
        manager().HurdleCounter = 0;
        if (MainScript* clock = manager()._mainscriptObject.get()) clock->TargetTime = 1000.0f;
        const glm::vec3 forward = f->directionToWorld({0, 0, 1});
        const glm::vec3 poles = f->position();
        rider().setPosition(poles - forward * runUp);
        rider().setRotation(f->rotation());
        world.controls().setStickOverride("CharacterMove", {0.0f, 0.0f});
        if (phase > 0.0) step(phase);
        int frame = 0;
        for (double t = 0; t < 0.5; ++frame)
            t += step(dt(frame));
        const std::size_t traceFrom = world.trace().lines().size();
        const float ground = rider().position().y;
        world.controls().setStickOverride("CharacterMove", {0.0f, 1.0f});
        bool pressed = false;
        int releaseIn = -1;
        double held = 0.0;
        for (int guard = 0; guard < 4000; ++guard, ++frame) {
            const float before = glm::dot(poles - rider().position(), forward);
            if (before < -8.0f) break;
            if (!pressed && takeOff >= 0.0f && before <= takeOff) {
                pressed = true;
                press(path);
                releaseIn = 1;
            } else if (releaseIn > 0) {
                if (path != JumpPath::SpaceKey || held >= 0.1) {
                    release(path);
                    releaseIn = 0;
                }
            }
            const double d = step(dt(frame));
            if (pressed) held += d;
            out.peak = std::max(out.peak, rider().position().y - ground);
        }
        const std::string prefix = fencePath(n) + "/";
        const auto& lines = world.trace().lines();
        for (std::size_t i = traceFrom; i < lines.size(); ++i) {
            if (lines[i]["event"] != "contact") continue;
            const std::string object = lines[i]["object"];
            if (object.rfind(prefix, 0) == 0) out.zones.push_back(object.substr(prefix.size()));
        }
        return out;
    }

    cr::World world;
    cr::UiSystem* ui = nullptr;
    InputFeeder* feeder = nullptr;

  private:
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
        EXPECT_TRUE(rect.has_value()) << "the jump button is not on the screen";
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
};

}  // namespace game::test
