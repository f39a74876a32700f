# Sourced by the benchmark scripts: the window's two drawing modes, set through the engine's own
# variables (which the program leaves to the engine, and a bare web view reads as well).
drawing_modes=(composited "not composited")
drawing_mode_env() {
  case "$1" in
    composited) echo WEBKIT_FORCE_COMPOSITING_MODE=1 ;;
    "not composited") echo WEBKIT_DISABLE_COMPOSITING_MODE=1 ;;
  esac
}
