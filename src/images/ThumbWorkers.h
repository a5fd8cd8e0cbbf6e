// Worker threads that make the thumbnails of the load queue ahead of the loader. The loader keeps
// its order and installs one thumbnail per tick on the window's thread; the workers take the
// queued jobs in that same order and hand back finished thumbnails. Work ahead is bounded: a
// worker starts a job only while fewer than JobsAheadPerWorker x Count() jobs are running or
// waiting to be taken, or when the job is the next one the loader will ask for (so a re-plan can
// never leave the loader waiting behind results it does not want yet). A waiting result is a
// thumbnail of a slot within the cache's budget; each worker has at most one picture decoding.
//
// The workers touch only their own job and the image pack's readers; the cache's slots and
// queue stay on the window's thread, which alone calls Plan and Take.
#pragma once

#include "PGThumbs.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct TThumbJob {
    std::int32_t Index = 0; // the slot the thumbnail is for
    std::string Path;       // full path of the image file
    std::int32_t Width = 0; // thumbnail size
    std::int32_t Height = 0;
    friend bool operator==(const TThumbJob&, const TThumbJob&) = default;
};

class TThumbWorkers {
public:
    // Starts count threads (at least one).
    explicit TThumbWorkers(int count);
    // Stops the threads, waiting for the thumbnails being made (at most one per thread).
    ~TThumbWorkers();
    TThumbWorkers(const TThumbWorkers&) = delete;
    TThumbWorkers& operator=(const TThumbWorkers&) = delete;

    int Count() const { return static_cast<int>(Threads_.size()); }
    // Two: a worker may make its next thumbnail while its last one waits for the loader, which
    // installs them in queue order. With one, every slow picture at the head of the queue left
    // the other workers idle (4 workers made 200 camera photos 2.9 times as fast as the window
    // thread alone; with two, 3.8 times).
    static constexpr int JobsAheadPerWorker = 2;

    // Replaces the work by jobs, in the order the loader will take them. A job of the new list
    // that is already running or finished keeps its work; every other result is dropped, and
    // a running job the list no longer holds is thrown away when it finishes.
    void Plan(const std::vector<TThumbJob>& jobs);

    enum class TTake { Ready, Pending, NotPlanned };
    // The thumbnail of a job of the plan: Ready moves it into result (null when MakeThumbOfSize
    // gave none), Pending while it is queued or being made; NotPlanned when the plan does not
    // hold the job. Jobs of the plan before this one are dropped: the loader has passed them.
    TTake Take(const TThumbJob& job, std::unique_ptr<TThumb>& result);

    // Jobs being made now, and finished ones waiting to be taken.
    struct TCounts {
        int Running = 0;
        int Waiting = 0;
    };
    TCounts Counts() const;

private:
    struct TEntry {
        TThumbJob Job;
        bool Started = false;
        bool Finished = false;
        bool Dropped = false; // no longer planned: its thumbnail is thrown away
        std::unique_ptr<TThumb> Result;
    };
    using TEntryPtr = std::shared_ptr<TEntry>;

    void Run();
    // The next entry a worker may start, or null. Called with the lock held.
    TEntryPtr NextToStart() const;
    // Marks an entry as no longer planned and releases its thumbnail. Called with the lock held;
    // the caller takes it out of Plan_ and BySlot_.
    void Drop(TEntry& entry);

    mutable std::mutex Mutex_;
    std::condition_variable Wake_;
    bool Stopping_ = false;
    std::deque<TEntryPtr> Plan_; // planned and not yet taken, in the loader's order
    std::unordered_map<std::int32_t, TEntryPtr> BySlot_;
    int Running_ = 0; // started and not finished, planned or not
    int Waiting_ = 0; // finished, planned, not yet taken
    std::vector<std::thread> Threads_;
};

// The default number of worker threads: the cores less one, at most MaxThumbThreads.
int DefaultThumbThreads();
constexpr int MaxThumbThreads = 4;
