#include "platform/posix/disk/entry_stat_pool.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>
#include <utility>

#include "platform/posix/disk/entry_stat.h"

namespace velmaron {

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

void EntryStatPool::StatAll(int dirFd, const std::vector<const char*>& names, bool fromLookup,
                            std::vector<Examined>& results) {
  results.assign(names.size(), Examined{});
  Batch batch{dirFd, fromLookup, names, results};
  const bool shared = names.size() > 1 && !threads_.empty();
  if (shared) {
    const std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(&batch);
  }
  // As many helpers as there are entries for, not every idle one.
  if (shared) {
    for (std::size_t woken = 1; woken < names.size() && woken <= threads_.size(); ++woken)
      workArrived_.notify_one();
  }
  Drain(batch);
  if (!shared) return;
  // The batch lives on this stack: it must be out of every helper's hands
  // before it goes, and the answers they wrote are seen through the mutex.
  std::unique_lock<std::mutex> lock(mutex_);
  Forget(batch);
  batchLeft_.wait(lock, [&] { return batch.helping == 0; });
}

}  // namespace velmaron
