#pragma once
// JobQueue: one background thread that runs posted jobs one at a time, in posting order.
// A job that throws is logged as one line ("<module>: <job name> threw: <reason>") and the
// next job runs. The thread starts with the first job.
//
// Destroying the queue drops the jobs not yet begun (nobody is left to receive their results),
// waits for the running one to end and joins the thread; a Post from then on is ignored.
// Engine-internal: the io worker and the packaged-file loads each own one.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Engine {

class JobQueue {
  public:
    JobQueue(std::string logModule, std::string jobName);
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // Any thread.
    void Post(std::function<void()> job);
    // Blocks until every job posted so far has run.
    void WaitIdle();

  private:
    void Run();
    const std::string logModule_, jobName_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> queue_;
    size_t unfinished_ = 0;
    bool stopping_ = false;
    std::thread thread_;  // last member: started only once everything above exists
};

}  // namespace Engine
