#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The program's threads start here and nowhere else: a second core put to work on a share of a
// reading or an encoding (SecondCore), and the background jobs of the windows and the loading
// scan (JobRunner).

/// `work` running on a thread of its own from start() until it returns; join() waits for it,
/// and so does the destructor at the latest. For a reading shared between the two cores: the
/// caller reads one part while the second core reads another.
class SecondCore {
public:
    SecondCore() = default;
    explicit SecondCore(std::function<void()> work) { start(std::move(work)); }
    ~SecondCore() { join(); }
    SecondCore(SecondCore&& other) noexcept = default;
    SecondCore& operator=(SecondCore&& other) noexcept
    {
        join();
        thread_ = std::move(other.thread_);
        return *this;
    }
    SecondCore(const SecondCore&) = delete;
    SecondCore& operator=(const SecondCore&) = delete;

    /// Starts `work` (after waiting for the work started before, if any).
    void start(std::function<void()> work)
    {
        join();
        thread_ = std::thread(std::move(work));
    }
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }
    /// Work was started and not yet waited for.
    bool started() const { return thread_.joinable(); }

    /// Whether a second core is there to share work with.
    static bool available() { return std::thread::hardware_concurrency() > 1; }

private:
    std::thread thread_;
};

/// Runs background jobs one after the other on a thread of its own, started with the first
/// job. The newest job wins: handing over a job asks the one running to stop (its cancel flag
/// turns true) and replaces one still waiting. A job reads its flag as often as it can and
/// tells its progress by its own means. The destructor stops the running job and waits for it.
class JobRunner {
public:
    using Job = std::function<void(const std::atomic<bool>& cancel)>;

    JobRunner() = default;
    ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    /// Hands `job` over: the running job is asked to stop, a waiting one is dropped.
    void submit(Job job);
    /// Asks the running job to stop; a waiting job still runs.
    void cancelRunning();
    /// Waits until no job runs or waits.
    void wait();

private:
    void loop();

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    Job waiting_;
    std::shared_ptr<std::atomic<bool>> running_; ///< the running job's cancel flag
    bool busy_ = false;
    bool quit_ = false;
    std::thread thread_;
};
