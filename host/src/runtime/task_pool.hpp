#pragma once
// Runs command tasks off the main thread. Tasks block (HTTP, the credential store, image work),
// so the pool grows with demand instead of letting a few slow uploads starve the others;
// threads, once started, stay for the life of the pool.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quillora {

class TaskPool {
 public:
  explicit TaskPool(std::size_t max_threads = 64);
  ~TaskPool();  // waits for the queued and running tasks
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void spawn(std::function<void()> task);
  void wait_idle();  // for tests and shutdown

 private:
  void worker();

  std::mutex lock_;
  std::condition_variable work_ready_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t max_threads_;
  std::size_t waiting_ = 0;
  std::size_t running_ = 0;
  bool stopping_ = false;
};

}  // namespace quillora
