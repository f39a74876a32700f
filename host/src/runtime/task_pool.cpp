#include "runtime/task_pool.hpp"

#include <chrono>
#include <cstdio>

namespace quillora {

TaskPool::TaskPool(std::size_t max_threads) : max_threads_(max_threads ? max_threads : 1) {}

TaskPool::~TaskPool() {
  {
    std::unique_lock lock(lock_);
    idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (auto& t : threads_) {
    if (t.joinable()) t.join();
  }
}

void TaskPool::spawn(std::function<void()> task) {
  std::unique_lock lock(lock_);
  queue_.push_back(std::move(task));
  // A new thread only when nobody is free to take the task.
  if (waiting_ < queue_.size() && threads_.size() < max_threads_) {
    threads_.emplace_back([this] { worker(); });
  }
  lock.unlock();
  work_ready_.notify_one();
}

void TaskPool::wait_idle() {
  std::unique_lock lock(lock_);
  idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void TaskPool::worker() {
  std::unique_lock lock(lock_);
  for (;;) {
    ++waiting_;
    work_ready_.wait_for(lock, std::chrono::seconds(30), [this] { return stopping_ || !queue_.empty(); });
    --waiting_;
    if (queue_.empty()) {
      if (stopping_) return;
      continue;  // threads stay until the pool ends; the wait only bounds a spurious wake-up
    }
    auto task = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    lock.unlock();
    try {
      task();
    } catch (...) {
      // A task answers its own call; an exception here is a fault, never a crash of the app.
      std::fputs("quillora: a command task failed unexpectedly\n", stderr);
    }
    lock.lock();
    --running_;
    if (queue_.empty() && running_ == 0) idle_.notify_all();
  }
}

}  // namespace quillora
