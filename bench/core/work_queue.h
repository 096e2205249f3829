// Jobs handed out by one thread to worker threads: the replay's frames are
// drawn and written there while the thread that runs the module plays on.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace bench {

// The worker threads to use: one per processor (at least one).
int worker_count();

// Jobs run on `threads` workers in the order handed out, with at most
// `window` of them waiting or running at once, so that whoever hands them out
// stays at most that far ahead and what the jobs hold stays bounded. With 0
// threads each job runs in submit(), on the caller's thread.
// A job that throws stops the rest (those not yet started are dropped);
// submit() and wait() then throw its exception.
class WorkQueue {
public:
    explicit WorkQueue(int threads, int window = 0);  // window 0: twice the threads
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;
    // Drops the jobs not started and waits for those running.
    ~WorkQueue();
    // Hands out a job; waits while `window` jobs are unfinished.
    void submit(std::function<void()> job);
    // Waits until every job handed out has finished.
    void wait();
    // Jobs finished so far.
    int finished();

private:
    void work();
    void rethrow();  // the failure, if there was one (with the lock held)

    int window_;
    std::mutex mutex_;
    std::condition_variable work_ready_, job_done_;
    std::deque<std::function<void()>> jobs_;
    int unfinished_ = 0, finished_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;
};

}  // namespace bench
