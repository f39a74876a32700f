/*
 * Stands in for the native file dialogs with two queues of prepared answers, one for opening and
 * one for saving. A test queues answers first, runs the code that opens a dialog, then reads back
 * the options it was given. One mutex guards the queues and the records, so the dialogs may be
 * opened from a worker thread.
 */
#pragma once
// The native dialogs as a script: each call takes the next prepared answer and is recorded.
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/backend/file_dialogs.hpp"

namespace quillora::testing {

class ScriptedDialogs final : public FileDialogs {
 public:
  using Paths = std::optional<std::vector<std::string>>;

  // std::nullopt scripts a cancelled dialog; an empty list is a confirmed pick without files.
  void answer_open(Paths paths) {
    std::lock_guard lock(mutex_);
    open_answers_.push_back(std::move(paths));
  }
  void answer_save(std::optional<std::string> path) {
    std::lock_guard lock(mutex_);
    save_answers_.push_back(std::move(path));
  }
  // Runs while the save dialog is "open", before it answers.
  std::function<void()> while_saving;

  std::vector<OpenDialogOptions> open_calls() const {
    std::lock_guard lock(mutex_);
    return open_calls_;
  }
  std::vector<SaveDialogOptions> save_calls() const {
    std::lock_guard lock(mutex_);
    return save_calls_;
  }

  Paths pick_files(const OpenDialogOptions& options) override {
    std::lock_guard lock(mutex_);
    open_calls_.push_back(options);
    if (open_answers_.empty()) return std::nullopt;  // an unscripted dialog is cancelled
    Paths answer = std::move(open_answers_.front());
    open_answers_.pop_front();
    return answer;
  }

  std::optional<std::string> pick_save_path(const SaveDialogOptions& options) override {
    std::optional<std::string> answer;
    {
      std::lock_guard lock(mutex_);
      save_calls_.push_back(options);
      if (!save_answers_.empty()) {
        answer = std::move(save_answers_.front());
        save_answers_.pop_front();
      }
    }
    // Called with the mutex released, so the hook may itself queue answers or read the calls; with
    // the lock held that would deadlock. The answer is already taken by then, so one queued here
    // serves the next dialog.
    if (while_saving) while_saving();
    return answer;
  }

 private:
  mutable std::mutex mutex_;
  std::deque<Paths> open_answers_;
  std::deque<std::optional<std::string>> save_answers_;
  std::vector<OpenDialogOptions> open_calls_;
  std::vector<SaveDialogOptions> save_calls_;
};

}  // namespace quillora::testing
