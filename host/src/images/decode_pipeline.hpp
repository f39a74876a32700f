#pragma once
// Shared by the decoders: the limit test and the road from decoded rows to the upright,
// fitted picture (reduction first, in stored orientation, then the turn).
#include <memory>
#include <optional>

#include "images/area_resize.hpp"
#include "images/image_decoder.hpp"
#include "images/orientation.hpp"

namespace quillora::images::detail {

bool within_limits(Size size, PixelLayout layout, const DecodeLimits& limits);

// The fitted size of the upright picture, expressed in stored orientation.
Size stored_target(Size stored, Orientation orientation, std::uint32_t fit_side);

class UprightPipeline {
 public:
  // `rows` is the size of the rows the decoder will deliver (smaller than stored after DCT
  // scaling), `target` the stored-orientation size to reduce them to.
  UprightPipeline(Size rows, Size target, PixelLayout layout, Orientation orientation);
  void put_row(const std::uint8_t* row) { entry_->put_row(row); }
  Image take() { return sink_.take(); }

 private:
  OrientedSink sink_;
  std::unique_ptr<AreaReducer> reducer_;
  RowSink* entry_;
};

}  // namespace quillora::images::detail
