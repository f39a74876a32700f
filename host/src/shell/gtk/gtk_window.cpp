/*
 * Builds the main window around its web view and lets the rest of the shell measure, move and
 * describe it. Callers work in physical pixels while GTK works in logical units, so sizes and
 * positions are multiplied by the scale on the way out and divided on the way in. Several answers
 * need the underlying GdkWindow, which exists only once the window is realized, so realized() is
 * checked first. Channel items also pass through here to the page's script.
 */
#include "shell/gtk/gtk_window.hpp"

#include <cmath>
#include <cstring>

#include "shell/bridge/page_script.hpp"

namespace quillora::shell {
namespace {

// Zero and negative lengths become 0, so the cast cannot wrap them into huge sizes; 800 at scale 2
// gives 1600.
std::uint32_t to_physical(int logical, int scale) {
  return logical > 0 ? static_cast<std::uint32_t>(logical) * static_cast<std::uint32_t>(scale) : 0;
}

// Rounds towards minus infinity, also for the negative positions of a monitor left of or above the
// origin: -3 at scale 2 gives -2, where integer division would give -1.
std::int32_t floor_div(std::int32_t value, int scale) {
  return static_cast<std::int32_t>(std::floor(static_cast<double>(value) / scale));
}

WorkArea work_area_of(GdkMonitor* monitor) {
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  // The monitor's own scale is used, as it can differ from the one the window has.
  const int scale = gdk_monitor_get_scale_factor(monitor);
  return {area.x * scale, area.y * scale, to_physical(area.width, scale), to_physical(area.height, scale)};
}

MonitorInfo monitor_info(GdkMonitor* monitor) {
  MonitorInfo info;
  const int scale = gdk_monitor_get_scale_factor(monitor);
  if (const char* model = gdk_monitor_get_model(monitor)) info.name = model;
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  info.position = {geometry.x * scale, geometry.y * scale};
  info.size = {to_physical(geometry.width, scale), to_physical(geometry.height, scale)};
  const WorkArea area = work_area_of(monitor);
  info.work_position = {area.x, area.y};
  info.work_size = {area.width, area.height};
  info.scale_factor = scale;
  return info;
}

}  // namespace

MainWindow::MainWindow(const AppContext& context, WebKitWebView* view)
    : window_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))),
      view_(view),
      min_size_(context.window.min_inner_size) {
  const WindowConfig& config = context.window;
  gtk_window_set_title(window_, std::string(config.title).c_str());
  gtk_window_set_default_size(window_, static_cast<int>(config.inner_size.width),
                              static_cast<int>(config.inner_size.height));
  GdkGeometry hints{};
  hints.min_width = static_cast<int>(config.min_inner_size.width);
  hints.min_height = static_cast<int>(config.min_inner_size.height);
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  if (config.centred) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  // The pixbuf borrows the pixels, with no function to free them, so the context's icon must
  // outlive it. A row is four bytes per pixel: red, green, blue and alpha.
  GdkPixbuf* icon = gdk_pixbuf_new_from_data(context.icon->data(), GDK_COLORSPACE_RGB, TRUE, 8, kIconSize,
                                             kIconSize, kIconSize * 4, nullptr, nullptr);
  gtk_window_set_icon(window_, icon);
  // The window holds its own reference to the icon by now.
  g_object_unref(icon);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // The page names the window after the screen it shows: a screen reader says a window's new
  // name, where it says nothing of the focus moved to the new screen's heading.
  g_signal_connect(view_, "notify::title", G_CALLBACK(+[](WebKitWebView* page, GParamSpec*, gpointer window) {
                     const char* title = webkit_web_view_get_title(page);
                     // A page without a title leaves the window's present name in place.
                     if (title == nullptr || *title == '\0') return;
                     const char* now = gtk_window_get_title(GTK_WINDOW(window));
                     // Setting an equal name again is avoided, so it is not announced twice.
                     if (now == nullptr || std::strcmp(now, title) != 0)
                       gtk_window_set_title(GTK_WINDOW(window), title);
                   }),
                   window_);
}

// At least 1, because set_inner_size and floor_div divide by it.
int MainWindow::scale() const { return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_))); }

GdkWindow* MainWindow::realized() const { return gtk_widget_get_window(GTK_WIDGET(window_)); }

// An unrealized window or an unknown monitor is an empty value, not an error, so callers must look
// inside a successful result too.
Result<std::optional<WorkArea>, FittableWindow::Error> MainWindow::current_monitor_work_area() {
  GdkWindow* gdk_window = realized();
  if (!gdk_window) return std::optional<WorkArea>();
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk_window), gdk_window);
  if (!monitor) return std::optional<WorkArea>();
  return std::optional<WorkArea>(work_area_of(monitor));
}

Result<std::optional<WorkArea>, FittableWindow::Error> MainWindow::primary_monitor_work_area() {
  // Null where the display names no primary monitor, which is also reported as an empty value.
  GdkMonitor* monitor = gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(window_)));
  if (!monitor) return std::optional<WorkArea>();
  return std::optional<WorkArea>(work_area_of(monitor));
}

Result<std::pair<std::uint32_t, std::uint32_t>, FittableWindow::Error> MainWindow::inner_size() {
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  return std::pair{to_physical(width, scale()), to_physical(height, scale())};
}

Result<std::pair<std::uint32_t, std::uint32_t>, FittableWindow::Error> MainWindow::outer_size() {
  GdkWindow* gdk_window = realized();
  // The frame can be measured only on a realized window, so this is an error, whereas inner_size()
  // can ask GTK for the size earlier.
  if (!gdk_window) return Error("a janela principal ainda não foi realizada");
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk_window, &frame);
  return std::pair{to_physical(frame.width, scale()), to_physical(frame.height, scale())};
}

Result<void, FittableWindow::Error> MainWindow::set_inner_size(std::uint32_t width, std::uint32_t height) {
  const int s = scale();
  // The division drops the remainder, so 1001 at scale 2 becomes 500. GTK accepts only positive
  // sizes, hence the floor of 1.
  const int logical_w = std::max(1, static_cast<int>(width / static_cast<std::uint32_t>(s)));
  const int logical_h = std::max(1, static_cast<int>(height / static_cast<std::uint32_t>(s)));
  // On a screen smaller than the minimum size the window must still fit: the minimum gives way.
  if (logical_w < static_cast<int>(min_size_.width) || logical_h < static_cast<int>(min_size_.height)) {
    // Each side is lowered only as far as needed: with a minimum of 800×600, a request of
    // 1200×1400 at scale 2 is 600×700 in logical units, and the new minimum is 600×600. This comes
    // before the resize, which GTK would otherwise hold to the old minimum. min_size_ keeps the
    // configured value.
    GdkGeometry hints{};
    hints.min_width = std::min(logical_w, static_cast<int>(min_size_.width));
    hints.min_height = std::min(logical_h, static_cast<int>(min_size_.height));
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_window_resize(window_, logical_w, logical_h);
  return {};
}

Result<void, FittableWindow::Error> MainWindow::set_outer_position(std::int32_t x, std::int32_t y) {
  gtk_window_move(window_, floor_div(x, scale()), floor_div(y, scale()));
  return {};
}

// Works at any stage of the window's life: before it is realized, the outer size, positions, state
// flags and current monitor keep their defaults, and the rest is still filled in.
WindowSnapshot MainWindow::snapshot() {
  WindowSnapshot s;
  const int sc = scale();
  s.scale_factor = sc;
  if (auto inner = inner_size()) s.inner_size = {inner->first, inner->second};
  if (const char* title = gtk_window_get_title(window_)) s.title = title;
  s.visible = gtk_widget_get_visible(GTK_WIDGET(window_));
  s.focused = gtk_window_is_active(window_);
  s.decorated = gtk_window_get_decorated(window_);
  s.resizable = gtk_window_get_resizable(window_);
  // Taken from the resizable flag, with no separate query.
  s.maximizable = s.resizable;
  s.closable = gtk_window_get_deletable(window_);
  s.enabled = gtk_widget_is_sensitive(GTK_WIDGET(window_));
  if (GdkWindow* gdk_window = realized()) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk_window, &frame);
    s.outer_size = {to_physical(frame.width, sc), to_physical(frame.height, sc)};
    s.outer_position = {frame.x * sc, frame.y * sc};
    int x = 0, y = 0;
    // The origin is that of the content, without the title bar and borders that the frame extents
    // above include.
    gdk_window_get_origin(gdk_window, &x, &y);
    s.inner_position = {x * sc, y * sc};
    const GdkWindowState state = gdk_window_get_state(gdk_window);
    s.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    s.maximized = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    s.minimized = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    s.always_on_top = (state & GDK_WINDOW_STATE_ABOVE) != 0;
    GdkDisplay* display = gdk_window_get_display(gdk_window);
    if (GdkMonitor* current = gdk_display_get_monitor_at_window(display, gdk_window)) {
      s.current_monitor = monitor_info(current);
    }
  }
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  if (GdkMonitor* primary = gdk_display_get_primary_monitor(display))
    s.primary_monitor = monitor_info(primary);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    s.monitors.push_back(monitor_info(gdk_display_get_monitor(display, i)));
  }
  return s;
}

// The dictionary's keys become the named arguments `id` and `item` of the script body. The item
// goes as a string and is not spliced into the source, so its quotes need no escaping. No callback
// is given, so a failure in the page is not reported here.
void MainWindow::deliver_channel_item(std::uint64_t callback_id, const std::string& item_json) {
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  // JavaScript numbers are doubles, so ids are exact up to 2^53 (9007199254740992).
  g_variant_builder_add(&arguments, "{sv}", "id", g_variant_new_double(static_cast<double>(callback_id)));
  g_variant_builder_add(&arguments, "{sv}", "item", g_variant_new_string(item_json.c_str()));
  webkit_web_view_call_async_javascript_function(
      view_, kDeliverFunctionBody.data(), static_cast<gssize>(kDeliverFunctionBody.size()),
      g_variant_builder_end(&arguments), nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace quillora::shell
