#pragma once
// The window "main" and its web view, as the fit at start-up, the core queries and the
// bridge's channels see it. Sizes and positions go out in physical pixels (GTK's logical
// ones times the scale).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/backend/page_view.hpp"
#include "shell/identity/app_context.hpp"
#include "shell/permissions/core_queries.hpp"
#include "shell/window/fit_main_window.hpp"

namespace quillora::shell {

class MainWindow final : public FittableWindow, public WindowStateSource, public PageView {
 public:
  // Creates the window around `view` (taking its floating reference), not yet shown.
  MainWindow(const AppContext& context, WebKitWebView* view);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }

  Result<std::optional<WorkArea>, Error> current_monitor_work_area() override;
  Result<std::optional<WorkArea>, Error> primary_monitor_work_area() override;
  Result<std::pair<std::uint32_t, std::uint32_t>, Error> inner_size() override;
  Result<std::pair<std::uint32_t, std::uint32_t>, Error> outer_size() override;
  Result<void, Error> set_inner_size(std::uint32_t width, std::uint32_t height) override;
  Result<void, Error> set_outer_position(std::int32_t x, std::int32_t y) override;

  WindowSnapshot snapshot() override;
  void deliver_channel_item(std::uint64_t callback_id, const std::string& item_json) override;

 private:
  int scale() const;
  GdkWindow* realized() const;

  GtkWindow* window_;
  WebKitWebView* view_;
  LogicalSize min_size_;
};

}  // namespace quillora::shell
