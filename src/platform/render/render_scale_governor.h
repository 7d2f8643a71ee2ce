#pragma once
// Lowers the render scale while frames run long and raises it again once they are short, so a
// weak GPU keeps its frame rate at the price of a softer 3D picture.
//
// Decisions are taken on the median of a window of frames, so one stall (a scene load, a
// screenshot) changes nothing; the window restarts after each step, so each step is judged on
// frames drawn at the scale it set. Raising waits for clearly short frames (a margin below the
// budget), so the scale does not flip between two steps.
//
// A step down that does not shorten the frames is taken back: a frame held up by the CPU (the
// game, or a software rasteriser, which has the smaller picture stretched onto the screen and
// waits for it first) gets no faster from fewer pixels, only blurrier. The scale then stays
// at least where it was for a while before a step down is tried again.
#include <vector>

namespace cr::render {

class RenderScaleGovernor {
  public:
    static constexpr int kWindowFrames = 30;
    static constexpr float kStep = 0.1f;
    static constexpr double kRaiseBelow = 0.6;  // of the budget
    // A step down must bring the median frame below this share of the one that asked for it.
    static constexpr double kHelpedBelow = 0.95;
    // Windows that a step down which did not help keeps the scale from going lower again.
    static constexpr int kHoldWindows = 20;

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
    bool judgingStep_ = false;  // the window now filling is the first after a step down
    double stepMedian_ = 0.0;   // the median frame that asked for that step
    float holdAt_ = 0.0f;       // no lower than this while holdWindows_ runs
    int holdWindows_ = 0;
};

}  // namespace cr::render
