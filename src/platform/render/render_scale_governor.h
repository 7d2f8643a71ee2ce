#pragma once
// Lowers the render scale while frames run long and raises it again once they are short, so a
// weak GPU keeps its frame rate at the price of a softer 3D picture.
//
// Decisions are taken on the median of a window of frames, so one stall (a scene load, a
// screenshot) changes nothing; the window restarts after each step, so each step is judged on
// frames drawn at the scale it set. Raising waits for clearly short frames (a margin below the
// budget), so the scale does not flip between two steps.
#include <vector>

namespace cr::render {

class RenderScaleGovernor {
  public:
    static constexpr int kWindowFrames = 30;
    static constexpr float kStep = 0.1f;
    static constexpr double kRaiseBelow = 0.6;  // of the budget

    // `ceiling` is the scale it starts at and never goes above; `budgetSeconds` a frame's time.
    RenderScaleGovernor(float ceiling, double budgetSeconds);

    // One frame took `seconds`, from present to present. Returns the scale for the next frames.
    float frameTook(double seconds);
    float scale() const { return scale_; }

  private:
    float ceiling_;
    double budget_;
    float scale_;
    std::vector<double> window_;
};

}  // namespace cr::render
