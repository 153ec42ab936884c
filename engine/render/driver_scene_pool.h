#pragma once
// DriverScenePool: gets back the storage of deleted textures that the software rasteriser's
// pool of binned scenes still holds. Internal to engine/render.
//
// llvmpipe bins each stretch of draws into a "scene" that takes a reference to every texture
// and target it reads or writes, and lets go of them only when it takes that scene again for
// new work. It always takes the lowest-numbered idle scene. A scene it needed once, while others
// were still being rasterised (a flush in the middle of a frame: a render target, a read-back,
// more than 64 MB of textures in one stretch), keeps what it last drew from -- deleted or not --
// until a frame as busy comes again. A character page deleted so kept its 53 MB for the rest of
// the run.
//
// So once large textures are deleted, at the end of the next frame that deletes nothing (the
// scenes of the frame that drew them last are idle by then), while that frame is still being
// rasterised, the driver is handed a run of empty scenes (a 1x1 target cleared and flushed).
// Each takes the lowest idle scene, which then waits behind the frame, so the run goes through
// the idle scenes in order and each lets go of what it held. The frame's fence, still not
// signalled after the run, shows that nothing came free in between; when the frame finished
// first, the run is made again at the end of the next frame, a few times at most.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Engine::RenderInternal {

class DriverScenePool {
  public:
    static DriverScenePool& Get();

    // Deleted storage below this does not pay for a run.
    static constexpr size_t kReleaseAfterBytes = size_t{4} << 20;
    // Empty scenes handed over per run: three times the most a whole makeover has had (four).
    // A run that finds fewer idle ones makes the driver add the rest (about 70 KB each, once
    // and for all).
    static constexpr int kScenesPerRun = 12;
    // Runs tried at the ends of frames before a deletion is given up on (frames that finish
    // before the run does: a near-empty screen).
    static constexpr int kTriesPerDeletion = 8;

    // Any thread: a texture or target of `bytes` was deleted.
    void StorageDeleted(size_t bytes);
    // Main thread, context current, at the end of a frame: every draw of it issued, nothing
    // waited for yet. Makes a run when one is due.
    void AtFrameEnd();
    // The context is going: its objects go with it.
    void ContextGone();

    // Whether this driver has such a pool (decided when the context starts).
    void SetDriver(const char* rendererName);
    bool applies() const { return applies_; }
    size_t pendingBytes() const { return pending_.load(); }
    // Runs that went through without the frame finishing first.
    int completedRuns() const { return completedRuns_; }

  private:
    bool MakeTarget();
    bool Run();

    bool applies_ = false;
    std::atomic<size_t> pending_{0};
    std::atomic<bool> deletedThisFrame_{false};
    int tries_ = 0;
    int completedRuns_ = 0;
    uint32_t framebuffer_ = 0;
    uint32_t color_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace Engine::RenderInternal
