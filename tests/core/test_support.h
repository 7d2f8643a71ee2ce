/*
 * Lets core tests build scenes in code and write down when the world calls into components and
 * systems. addScene wraps a build function in a SceneDef, which the world runs when that scene is
 * loaded. Recorder and RenderNoter append to a vector owned by the test, so sharing one vector
 * gives a single sequence in call order. The vector must outlive the calls.
 */
#pragma once
// Small helpers shared by the engine core tests.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/world.h"

namespace cr::test {

// Adds a scene built by `build` to the world's build list.
inline void addScene(World& world, const std::string& name, int index,
                     std::function<void(World&)> build) {
    SceneDef def;
    def.name = name;
    def.buildIndex = index;
    // Captures build by value because the definition outlives this call. The error text is left
    // untouched, so these scenes report no preparation failure.
    def.prepare = [build](std::string&) { return SceneBuilder(build); };
    world.sceneList().add(std::move(def));
}

// Records every entry point it receives as "<label>.<entry>".
class Recorder : public Component {
  public:
    explicit Recorder(std::vector<std::string>* log = nullptr, std::string label = "")
        : log_(log), label_(std::move(label)) {}
    void setLog(std::vector<std::string>* log, std::string label) {
        log_ = log;
        label_ = std::move(label);
    }
    std::function<void(Recorder&)> onFrameDo;
    std::function<void(Recorder&)> onBeginDo;
    std::function<void(Recorder&)> onCreatedDo;
    int frames = 0;

  protected:
    // Without a log the entry is dropped, while frames still counts and the hooks still run.
    void note(const char* what) {
        if (log_) log_->push_back(label_ + "." + what);
    }
    void onCreated() override {
        note("created");
        if (onCreatedDo) onCreatedDo(*this);
    }
    void onEnabled() override { note("enabled"); }
    void onDisabled() override { note("disabled"); }
    void onBegin() override {
        note("begin");
        if (onBeginDo) onBeginDo(*this);
    }
    void onFixedStep() override { note("fixed"); }
    void onFrame() override {
        ++frames;
        note("frame");
        if (onFrameDo) onFrameDo(*this);
    }
    void onLateFrame() override { note("late"); }
    void onDestroyed() override { note("destroyed"); }

  private:
    std::vector<std::string>* log_;
    std::string label_;
};

// Notes the render phase into a log.
class RenderNoter : public WorldSystem {
  public:
    explicit RenderNoter(std::vector<std::string>* log) : log_(log) {}
    void render(World&) override { log_->push_back("render"); }

  private:
    std::vector<std::string>* log_;
};

}  // namespace cr::test
