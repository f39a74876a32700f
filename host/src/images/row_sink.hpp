#pragma once
// Where decoders and the reduction deliver rows, top to bottom, one call per row.
#include <cstdint>

namespace quillora::images {

class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void put_row(const std::uint8_t* row) = 0;
};

}  // namespace quillora::images
