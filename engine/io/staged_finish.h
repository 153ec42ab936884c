#pragma once
// StagedFinish: an asset whose main-thread work is spread over several frames (a large GPU
// upload sent a band a frame), so that finishing it never stalls one frame. A background load
// takes a step as its decode arrives and one more a frame after that, and hands the asset out
// once no work is left; a synchronous load does not ask, its ordinary finish does all at once.

namespace Engine {

class StagedFinish {
  public:
    virtual ~StagedFinish() = default;
    // Main thread: does the next share of the work; true once nothing is left.
    virtual bool ContinueFinish() = 0;
    // The loading worker thread, before the asset reaches the main thread: the part of the
    // finish that need not happen there (the GPU storage of large pages, on a second context).
    virtual void PrepareOffMainThread() {}
};

}  // namespace Engine
