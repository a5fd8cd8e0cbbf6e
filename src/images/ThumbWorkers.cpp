/*
 * Runs a pool of threads that make thumbnails ahead of the thread that asks for them. Plan fills
 * the ordered queue Plan_ and the lookup BySlot_ with shared entries; Run picks one through
 * NextToStart, makes the thumbnail with the lock released and stores it in the entry; Take moves
 * it out. Mutex_ guards the containers, the entry flags and the counters Running_ and Waiting_,
 * which together limit the work ahead.
 */
#include "ThumbWorkers.h"

#include <algorithm>

TThumbWorkers::TThumbWorkers(int count)
{
    // A thread started here finds Plan_ empty and waits, so no worker reads Count() before
    // Threads_ is complete.
    Threads_.reserve(std::size_t(std::max(count, 1)));
    for (int i = 0; i < std::max(count, 1); ++i)
        Threads_.emplace_back([this] { Run(); });
}

TThumbWorkers::~TThumbWorkers()
{
    {
        const std::lock_guard lock(Mutex_);
        Stopping_ = true;
        // A thumbnail still being made is then discarded by Run, which checks this flag under the
        // lock.
        for (const TEntryPtr& entry : Plan_)
            entry->Dropped = true;
        Plan_.clear();
        BySlot_.clear();
    }
    Wake_.notify_all();
    for (std::thread& thread : Threads_)
        thread.join();
}

void TThumbWorkers::Plan(const std::vector<TThumbJob>& jobs)
{
    std::deque<TEntryPtr> plan;
    std::unordered_map<std::int32_t, TEntryPtr> bySlot;
    {
        const std::lock_guard lock(Mutex_);
        for (const TThumbJob& job : jobs) {
            TEntryPtr entry;
            // Path and size must match too: a slot whose thumbnail size changed gets a new entry
            // and is made again.
            if (const auto old = BySlot_.find(job.Index);
                old != BySlot_.end() && old->second->Job == job) {
                entry = old->second;
                BySlot_.erase(old);
            } else {
                entry = std::make_shared<TEntry>();
                entry->Job = job;
            }
            bySlot[job.Index] = entry;
            plan.push_back(std::move(entry));
        }
        for (auto& [slot, entry] : BySlot_)
            Drop(*entry); // the old plan's entries the new one does not hold
        Plan_.swap(plan);
        BySlot_.swap(bySlot);
    }
    Wake_.notify_all();
}

TThumbWorkers::TTake TThumbWorkers::Take(const TThumbJob& job, std::unique_ptr<TThumb>& result)
{
    {
        const std::lock_guard lock(Mutex_);
        const auto found = BySlot_.find(job.Index);
        if (found == BySlot_.end() || !(found->second->Job == job))
            return TTake::NotPlanned;
        while (Plan_.front() != found->second) {
            Drop(*Plan_.front());
            BySlot_.erase(Plan_.front()->Job.Index);
            Plan_.pop_front();
        }
        TEntry& entry = *Plan_.front();
        if (!entry.Finished)
            return TTake::Pending;
        result = std::move(entry.Result);
        --Waiting_;
        // entry refers to an object the two containers own, so it must not be touched after the
        // erase and pop below.
        entry.Dropped = true;
        BySlot_.erase(found);
        Plan_.pop_front();
    }
    Wake_.notify_one(); // one more job may start
    return TTake::Ready;
}

TThumbWorkers::TCounts TThumbWorkers::Counts() const
{
    const std::lock_guard lock(Mutex_);
    return {Running_, Waiting_};
}

void TThumbWorkers::Drop(TEntry& entry)
{
    // A running entry is not counted in Waiting_ yet; Run later sees Dropped and does not count
    // it.
    if (entry.Finished && !entry.Dropped)
        --Waiting_;
    entry.Dropped = true;
    entry.Result.reset();
}

TThumbWorkers::TEntryPtr TThumbWorkers::NextToStart() const
{
    if (Plan_.empty())
        return nullptr;
    if (!Plan_.front()->Started)
        return Plan_.front(); // the loader's next job always may start
    // With 4 workers the limit is 8: 3 running and 5 waiting jobs hold back every entry but an
    // unstarted front one.
    if (Running_ + Waiting_ >= JobsAheadPerWorker * Count())
        return nullptr;
    // Entries are started in plan order, so this passes at most the few started ones.
    for (const TEntryPtr& entry : Plan_)
        if (!entry->Started)
            return entry;
    return nullptr;
}

void TThumbWorkers::Run()
{
    std::unique_lock lock(Mutex_);
    for (;;) {
        // The reference keeps the entry alive if a re-plan drops it while it is being made.
        TEntryPtr entry;
        Wake_.wait(lock, [&] { return Stopping_ || (entry = NextToStart()) != nullptr; });
        if (Stopping_)
            return;
        // Set before unlocking, so that no other worker picks the same entry.
        entry->Started = true;
        ++Running_;
        lock.unlock();

        std::unique_ptr<TThumb> thumb;
        try {
            thumb = MakeThumbOfSize(entry->Job.Path, entry->Job.Width, entry->Job.Height);
        } catch (...) {
            thumb = std::make_unique<TThumb>(); // failed, as an unreadable file
            thumb->FileName = entry->Job.Path;
        }

        lock.lock();
        --Running_;
        entry->Finished = true;
        if (!entry->Dropped) {
            entry->Result = std::move(thumb);
            ++Waiting_;
        }
        // The count of running jobs fell: another job may start at once.
        Wake_.notify_one();
    }
}

int DefaultThumbThreads()
{
    // hardware_concurrency may return 0, which gives -1 and is raised to 0; 8 cores give 7, cut to
    // 4.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, MaxThumbThreads);
}
