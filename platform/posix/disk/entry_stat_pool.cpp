#include "platform/posix/disk/entry_stat_pool.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <new>
#include <utility>

#include "platform/posix/disk/entry_stat.h"

namespace velmaron {
namespace {

// An answer the kernel gives from its cache takes a microsecond or two; one
// that waits on a device or a round trip takes far longer than this.
constexpr std::int64_t kCachedAnswerNanoseconds = 20'000;

// Waking a helper and waiting for it to hand the batch back costs about as
// much as examining this many cached entries: a helper joins a batch of
// cached answers only for each this many entries in it.
constexpr std::size_t kCachedEntriesPerHelper = 64;

std::int64_t Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

struct EntryStatPool::Batch {
  int dirFd;
  bool fromLookup;
  const std::vector<const char*>& names;
  std::vector<Examined>& results;
  std::atomic<std::size_t> next{0};  // the first entry nobody has claimed
  std::size_t helping = 0;           // helpers between claiming and done, under the mutex
};

EntryStatPool::EntryStatPool(std::size_t helpers) {
  threads_.reserve(helpers);
  // No more threads, or no memory to start one: those that started will do,
  // or the callers alone.
  try {
    while (threads_.size() < helpers) {
      WorkerThread thread([this] { Help(); });
      if (!thread.Started()) break;
      threads_.push_back(std::move(thread));
    }
  } catch (const std::bad_alloc&) {
  }
}

EntryStatPool::~EntryStatPool() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  workArrived_.notify_all();
  threads_.clear();  // waits for every helper
}

// Entries are claimed one at a time, so a slow answer holds up no other.
void EntryStatPool::Drain(Batch& batch) {
  for (std::size_t i = batch.next.fetch_add(1); i < batch.names.size(); i = batch.next.fetch_add(1)) {
    Examined& result = batch.results[i];
    result.error = StatEntry(batch.dirFd, batch.names[i], batch.fromLookup, result.st);
  }
}

// Called under the mutex: a batch with nothing left to claim is no work.
void EntryStatPool::Forget(Batch& batch) {
  const auto found = std::find(queue_.begin(), queue_.end(), &batch);
  if (found != queue_.end()) queue_.erase(found);
}

void EntryStatPool::Help() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    workArrived_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Batch& batch = *queue_.front();
    ++batch.helping;
    lock.unlock();
    Drain(batch);
    lock.lock();
    Forget(batch);
    if (--batch.helping == 0) batchLeft_.notify_all();
  }
}

// The first entry is examined alone, and timed: where the answer came from
// the cache the others will too, and helpers are woken only for a batch large
// enough to repay the wake; where it waited, for every entry left, as many
// as there are.
void EntryStatPool::StatAll(int dirFd, const std::vector<const char*>& names, bool fromLookup,
                            std::vector<Examined>& results) {
  results.assign(names.size(), Examined{});
  Batch batch{dirFd, fromLookup, names, results};
  if (names.empty()) return;
  const std::int64_t start = Now();
  results[0].error = StatEntry(dirFd, names[0], fromLookup, results[0].st);
  const bool cached = Now() - start < kCachedAnswerNanoseconds;
  batch.next.store(1);
  const std::size_t left = names.size() - 1;
  const std::size_t wanted = cached ? left / kCachedEntriesPerHelper : left;
  const std::size_t woken = std::min(wanted, threads_.size());
  if (woken != 0) {
    const std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(&batch);
  }
  for (std::size_t i = 0; i < woken; ++i) workArrived_.notify_one();
  Drain(batch);
  if (woken == 0) return;
  // The batch lives on this stack: it must be out of every helper's hands
  // before it goes, and the answers they wrote are seen through the mutex.
  std::unique_lock<std::mutex> lock(mutex_);
  Forget(batch);
  batchLeft_.wait(lock, [&] { return batch.helping == 0; });
}

}  // namespace velmaron
