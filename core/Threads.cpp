/*
 * Passes jobs from callers to one worker thread through a single waiting slot. lock_ guards that
 * slot and the flags; submit() fills the slot and wakes loop(), which runs the job with the lock
 * released, so that callers can meanwhile replace the next job or set the cancel flag.
 */
#include "core/Threads.h"

JobRunner::~JobRunner()
{
    {
        const std::lock_guard guard(lock_);
        quit_ = true;
        waiting_ = nullptr;
        if (running_)
            *running_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void JobRunner::submit(Job job)
{
    {
        const std::lock_guard guard(lock_);
        if (running_)
            *running_ = true; // a newer job: the older one stops
        waiting_ = std::move(job);
        if (!thread_.joinable())
            thread_ = std::thread([this] { loop(); });
    }
    wake_.notify_all();
}

void JobRunner::cancelRunning()
{
    const std::lock_guard guard(lock_);
    if (running_)
        *running_ = true;
}

void JobRunner::wait()
{
    std::unique_lock guard(lock_);
    // A job that calls this on its own runner never gets past it, as busy_ stays true until the
    // job returns.
    idle_.wait(guard, [this] { return !busy_ && !waiting_; });
}

void JobRunner::loop()
{
    for (;;) {
        Job job;
        std::shared_ptr<std::atomic<bool>> cancel;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return quit_ || waiting_; });
            if (quit_)
                return;
            // The slot is emptied and busy_ set under one lock, so that wait() can't find the
            // runner idle between the two.
            job = std::move(waiting_);
            waiting_ = nullptr;
            cancel = running_ = std::make_shared<std::atomic<bool>>(false);
            busy_ = true;
        }
        try {
            job(*cancel);
        } catch (...) {
            // A job tells its own errors to whom they concern; what escapes it anyway must not
            // end the program from a thread.
        }
        {
            const std::lock_guard guard(lock_);
            busy_ = false;
            if (running_ == cancel)
                running_.reset();
        }
        idle_.notify_all();
    }
}
