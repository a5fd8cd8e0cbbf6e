// The worker threads: the same thumbnails as on the calling thread, bounded work ahead, re-plans
// that keep wanted work and drop the rest, and stopping while thumbnails are being made.
#include "ThumbWorkers.h"

#include "ThumbFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr TPGColor Red{255, 0, 0};

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit = 20s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class ThumbWorkersTest : public ::testing::Test {
protected:
    // count PNG files, each of its own size and colour.
    std::vector<TThumbJob> WriteJobs(int count, std::int32_t thumbSize = 56)
    {
        std::vector<TThumbJob> jobs;
        for (int i = 0; i < count; ++i) {
            const TPGColor colour{std::uint8_t(20 * i), std::uint8_t(255 - 10 * i), 7};
            const std::string path = Dir.Write("f" + std::to_string(i) + ".png",
                                               SolidPng(120 + 13 * i, 90 + 7 * i, colour));
            jobs.push_back({i, path, thumbSize, thumbSize});
        }
        return jobs;
    }
    // Waits for the job's thumbnail.
    std::unique_ptr<TThumb> TakeWhenReady(TThumbWorkers& workers, const TThumbJob& job)
    {
        std::unique_ptr<TThumb> thumb;
        EXPECT_TRUE(WaitFor([&] {
            return workers.Take(job, thumb) == TThumbWorkers::TTake::Ready;
        })) << job.Path;
        return thumb;
    }

    TempFolder Dir;
};

void ExpectSameThumb(const TThumb* made, const TThumbJob& job)
{
    ASSERT_NE(made, nullptr) << job.Path;
    const auto expected = MakeThumbOfSize(job.Path, job.Width, job.Height);
    EXPECT_EQ(made->FileName, expected->FileName);
    EXPECT_EQ(made->HeaderInfo, expected->HeaderInfo);
    EXPECT_EQ(made->Width, job.Width);
    EXPECT_EQ(made->Pixels, expected->Pixels) << job.Path;
}

TEST_F(ThumbWorkersTest, MakeTheSameThumbnailsAsTheCallingThread)
{
    std::vector<TThumbJob> jobs = WriteJobs(12);
    jobs.push_back({12, Dir.Write("garbage.png", {1, 2, 3}), 56, 56});
    jobs.push_back({13, Dir.Write("cut.bmp", {'B', 'M', 0}), 56, 56});
    TThumbWorkers workers(4);
    workers.Plan(jobs);
    for (std::size_t i = 0; i < 12; ++i)
        ExpectSameThumb(TakeWhenReady(workers, jobs[i]).get(), jobs[i]);
    const auto garbage = TakeWhenReady(workers, jobs[12]);
    ASSERT_NE(garbage, nullptr);
    EXPECT_FALSE(garbage->HasPixels());                   // failed, as on the calling thread
    EXPECT_EQ(TakeWhenReady(workers, jobs[13]), nullptr); // the bitmap route refuses it
    std::unique_ptr<TThumb> none;
    EXPECT_EQ(workers.Take(jobs[0], none), TThumbWorkers::TTake::NotPlanned); // taken already
}

TEST_F(ThumbWorkersTest, WorkAheadStopsAtTwoJobsPerWorker)
{
    const std::vector<TThumbJob> jobs = WriteJobs(10);
    TThumbWorkers workers(2);
    workers.Plan(jobs);
    const auto settled = [&] {
        const auto counts = workers.Counts();
        return counts.Running == 0 && counts.Waiting == 4;
    };
    ASSERT_TRUE(WaitFor(settled));
    std::this_thread::sleep_for(50ms); // time to start more, were the bound not kept
    EXPECT_TRUE(settled());
    // Taking one lets exactly one more job run.
    ExpectSameThumb(TakeWhenReady(workers, jobs[0]).get(), jobs[0]);
    ASSERT_TRUE(WaitFor(settled));
    std::unique_ptr<TThumb> thumb;
    EXPECT_EQ(workers.Take(jobs[2], thumb), TThumbWorkers::TTake::Ready); // passes job 1
    EXPECT_EQ(workers.Take(jobs[1], thumb), TThumbWorkers::TTake::NotPlanned);
}

TEST_F(ThumbWorkersTest, ARePlanKeepsWantedWorkAndDropsTheRest)
{
    const std::vector<TThumbJob> jobs = WriteJobs(11);
    TThumbWorkers workers(2);
    workers.Plan({jobs[4], jobs[5], jobs[6], jobs[7]});
    ASSERT_TRUE(WaitFor([&] { return workers.Counts().Waiting == 4; })); // the bound

    // Scrolled back: the loader now wants 0 to 3 first. The finished 4 to 7 are kept; the new
    // first jobs start although the results waiting fill the bound (else the loader would wait
    // for ever).
    workers.Plan({jobs[0], jobs[1], jobs[2], jobs[3], jobs[4], jobs[5], jobs[6], jobs[7]});
    for (std::size_t i = 0; i < 8; ++i)
        ExpectSameThumb(TakeWhenReady(workers, jobs[i]).get(), jobs[i]);

    // Zoomed: job 8 at another size is another job; the finished one of the old size is dropped
    // and never handed out.
    workers.Plan({jobs[8]});
    ASSERT_TRUE(WaitFor([&] { return workers.Counts().Waiting == 1; }));
    TThumbJob resized = jobs[8];
    resized.Width = resized.Height = 80;
    workers.Plan({resized, jobs[9]});
    std::unique_ptr<TThumb> thumb;
    EXPECT_EQ(workers.Take(jobs[8], thumb), TThumbWorkers::TTake::NotPlanned);
    ExpectSameThumb(TakeWhenReady(workers, resized).get(), resized);
    ExpectSameThumb(TakeWhenReady(workers, jobs[9]).get(), jobs[9]);

    // Another folder: nothing of the old one is handed out.
    TempFolder other;
    const TThumbJob elsewhere{10, other.Write("f10.png", SolidPng(30, 30, Red)), 56, 56};
    workers.Plan({jobs[10]});
    workers.Plan({elsewhere});
    EXPECT_EQ(workers.Take(jobs[10], thumb), TThumbWorkers::TTake::NotPlanned);
    ExpectSameThumb(TakeWhenReady(workers, elsewhere).get(), elsewhere);
    EXPECT_TRUE(WaitFor([&] { return workers.Counts().Running == 0; }));
    EXPECT_EQ(workers.Counts().Waiting, 0); // the dropped jobs' results were released
}

TEST_F(ThumbWorkersTest, StopWhileThumbnailsAreBeingMade)
{
    // Large pictures, so the workers are in the middle of them when the pool goes.
    std::vector<TThumbJob> jobs;
    for (int i = 0; i < 8; ++i)
        jobs.push_back(
            {i, Dir.Write("big" + std::to_string(i) + ".png", SolidPng(2000, 1500, Red)), 56, 56});
    for (int round = 0; round < 3; ++round) {
        auto workers = std::make_unique<TThumbWorkers>(4);
        workers->Plan(jobs);
        ASSERT_TRUE(WaitFor([&] { return workers->Counts().Running > 0; }));
        workers.reset(); // joins the threads after their current thumbnail
    }
}

} // namespace
