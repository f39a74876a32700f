/*
 * Checks a picture's claimed size against the limits, works out its reduced size, and links the
 * optional reducer to the orienting sink.
 */
#include "images/decode_pipeline.hpp"

namespace quillora::images::detail {

bool within_limits(Size size, PixelLayout layout, const DecodeLimits& limits) {
  if (size.width == 0 || size.height == 0) return false;
  if (size.width > limits.max_width || size.height > limits.max_height) return false;
  // Widened before multiplying, since the product can exceed 32 bits.
  const unsigned long long bytes =
      static_cast<unsigned long long>(size.width) * size.height * pixel_bytes(layout);
  return bytes <= limits.max_bytes;
}

Size stored_target(Size stored, Orientation orientation, std::uint32_t fit_side) {
  if (fit_side == 0) return stored;
  const bool swap = swaps_sides(orientation);
  // A 4000 × 3000 picture stored sideways, fitted to 1000, is 3000 × 4000 upright, becomes 750 ×
  // 1000, and is returned as 1000 × 750.
  const Size upright = swap ? Size{stored.height, stored.width} : stored;
  const Size fitted = fitted_size(upright, fit_side);
  return swap ? Size{fitted.height, fitted.width} : fitted;
}

UprightPipeline::UprightPipeline(Size rows, Size target, PixelLayout layout, Orientation orientation)
    : sink_(target.width, target.height, layout, orientation), entry_(&sink_) {
  // The reducer and entry_ point at sink_, a member, so the pipeline must stay where it was built.
  if (!(rows == target)) {
    reducer_ = std::make_unique<AreaReducer>(rows, target, layout, sink_);
    entry_ = reducer_.get();
  }
}

}  // namespace quillora::images::detail
