#pragma once
// BackgroundJob::Run: work that would hold up a frame (encoding a picture, writing files) done
// on the running Runtime's I/O worker, its result handed to a completion on the main thread.
//
//   Engine::BackgroundJob::Run<Result>([pixels = std::move(pixels)] { return Encode(pixels); },
//                                      [self](Result r) { if (self) self->Stored(r); });
//
// - Jobs run one at a time, in the order Run was called (after the worker's other jobs already
//   waiting), and their completions reach the main thread in that same order, on a later frame
//   (never inside Run).
// - The work runs on the worker thread: it may use only what it owns and what is thread-safe
//   (FileSystem, the image codecs); everything else belongs in the completion. Whatever the
//   completion captures is destroyed on the main thread.
// - Work that throws is logged ("<module>: <what> threw: ...") and its completion is not called.
// - When the Runtime ends, a job not yet begun is dropped with its completion; the job that is
//   running is finished, but its completion is not called (there is no frame left to call it on).
// - Without a running Runtime (tools, code outside the game loop) the work and the completion
//   both run at once, before Run returns.
// Main thread only.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/io/io_worker.h"

namespace Engine::BackgroundJob {

template <class R>
void Run(std::function<R()> work, std::function<void(R)> done, std::string module = "BackgroundJob",
         std::string what = "a background job") {
    // Shared, so that the completion is never destroyed on the worker thread.
    auto completion = std::make_shared<std::function<void(R)>>(std::move(done));
    IoWorker* worker = IoWorker::ForCurrentRuntime();
    if (!worker) {
        std::optional<R> result;
        try {
            result.emplace(work());
        } catch (const std::exception& e) {
            Log::Error(module, Log::Cat(what, " threw: ", e.what()));
        }
        if (result && *completion) (*completion)(std::move(*result));
        return;
    }
    worker->Post([worker, work = std::move(work), completion, module = std::move(module),
                  what = std::move(what)]() mutable {
        auto result = std::make_shared<std::optional<R>>();
        try {
            result->emplace(work());
        } catch (const std::exception& e) {
            Log::Error(module, Log::Cat(what, " threw: ", e.what()));
        }
        work = nullptr;  // what the work captured goes here, once it is done
        // Handed back even after a throw, so the completion is released on the main thread.
        worker->PostToMain([completion = std::move(completion), result] {
            if (*result && *completion) (*completion)(std::move(**result));
        });
    });
}

}  // namespace Engine::BackgroundJob
