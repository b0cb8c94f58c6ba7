/*
 * Runs blocking host-name lookups on detached threads and posts each answer to an event loop.
 * lookup queues a job and starts a thread when queued jobs outnumber idle threads and the cap
 * allows; each thread waits on the condition variable, resolves with the mutex released, and posts
 * the answer if the pool still exists. The state sits in `shared`, held by the pool and by every
 * thread, so a thread still resolving after the destructor keeps it alive; the destructor nulls
 * `io`, drops queued jobs and wakes every thread so idle ones exit.
 */
#include "tools/lookup.hpp"

#include <boost/asio/post.hpp>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace korvanel::send {

using boost::asio::ip::tcp;

struct lookup_pool::shared {
    struct job {
        std::string host;
        std::string port;
        answer done;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<job> jobs;          // guarded by mutex
    boost::asio::io_context* io;   // guarded by mutex; null once the pool is gone
    unsigned threads = 0;          // guarded by mutex
    unsigned idle = 0;             // guarded by mutex

    explicit shared(boost::asio::io_context& loop) : io(&loop) {}

    static void work(const std::shared_ptr<shared>& self) {
        boost::asio::io_context own;  // the resolver's synchronous lookups need one
        tcp::resolver resolver(own);
        std::unique_lock lock(self->mutex);
        for (;;) {
            // Counted idle before waiting, so lookup sees this thread as free and starts no extra
            // one for the next job.
            ++self->idle;
            self->wake.wait(lock, [&] { return self->io == nullptr || !self->jobs.empty(); });
            --self->idle;
            if (self->io == nullptr) return;
            job next = std::move(self->jobs.front());
            self->jobs.pop_front();
            lock.unlock();

            boost::system::error_code ec;
            // numeric_service takes the port as a number, never as a service name.
            const auto results = resolver.resolve(next.host, next.port, tcp::resolver::numeric_service, ec);
            endpoints found;
            for (const auto& entry : results) found.push_back(entry.endpoint());

            lock.lock();
            // The pool may have been destroyed during the resolve, and the answer is then dropped.
            // The post runs with the mutex held, so the destructor cannot null `io` between this
            // check and the post.
            if (self->io == nullptr) return;
            boost::asio::post(*self->io, [done = std::move(next.done), ec, found = std::move(found)] {
                done(ec, found);
            });
        }
    }
};

lookup_pool::lookup_pool(boost::asio::io_context& io, unsigned max_threads)
    : shared_(std::make_shared<shared>(io)), max_threads_(max_threads == 0 ? 1 : max_threads) {}

lookup_pool::~lookup_pool() {
    const std::lock_guard lock(shared_->mutex);
    shared_->io = nullptr;
    shared_->jobs.clear();
    shared_->wake.notify_all();
}

void lookup_pool::lookup(const std::string& host, const std::string& port, answer done) {
    const std::lock_guard lock(shared_->mutex);
    shared_->jobs.push_back({host, port, std::move(done)});
    // With 3 queued jobs, 1 idle thread and 2 threads under a cap of 16, a third thread starts;
    // notify_one wakes an idle thread either way.
    if (shared_->idle < shared_->jobs.size() && shared_->threads < max_threads_) {
        ++shared_->threads;
        std::thread([self = shared_] { shared::work(self); }).detach();
    }
    shared_->wake.notify_one();
}

}  // namespace korvanel::send
