/*
 * Runs jobs on worker threads, or on the caller's own thread when there are none, and carries a
 * job's failure back to the caller. submit() queues a job and work() takes it from the front;
 * unfinished_ goes up in one and down in the other. The queue, the counters and failure_ are
 * shared under mutex_, which is let go while a job runs.
 */
#include "bench/core/work_queue.h"

#include <algorithm>

namespace bench {

// hardware_concurrency() may return 0 when the count is not known; max() turns that into 1.
int worker_count() { return std::max(1, int(std::thread::hardware_concurrency())); }

WorkQueue::WorkQueue(int threads, int window) : window_(window > 0 ? window : std::max(1, 2 * threads)) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkQueue::~WorkQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        unfinished_ -= int(jobs_.size());
        jobs_.clear();
    }
    work_ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void WorkQueue::rethrow() {
    if (failure_) std::rethrow_exception(failure_);
}

void WorkQueue::submit(std::function<void()> job) {
    std::unique_lock lock(mutex_);
    rethrow();
    if (threads_.empty()) {
        lock.unlock();
        try {
            job();
        } catch (...) {
            lock.lock();
            failure_ = std::current_exception();
            throw;
        }
        lock.lock();
        ++finished_;
        return;
    }
    // A failure ends this wait too, so that the caller gets the exception instead of waiting for
    // room.
    job_done_.wait(lock, [&] { return unfinished_ < window_ || failure_; });
    rethrow();
    jobs_.push_back(std::move(job));
    ++unfinished_;
    work_ready_.notify_one();
}

void WorkQueue::wait() {
    std::unique_lock lock(mutex_);
    job_done_.wait(lock, [&] { return unfinished_ == 0; });
    rethrow();
}

int WorkQueue::finished() {
    std::lock_guard lock(mutex_);
    return finished_;
}

void WorkQueue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // After a failure the jobs left are taken off unrun but still counted down; otherwise
        // wait() would never see 0.
        if (!failure_) {
            lock.unlock();
            try {
                job();
            } catch (...) {
                lock.lock();
                if (!failure_) failure_ = std::current_exception();
                lock.unlock();
            }
            job = nullptr;  // what it holds goes before the job counts as done
            lock.lock();
        }
        --unfinished_;
        ++finished_;
        job_done_.notify_all();
    }
}

}  // namespace bench
