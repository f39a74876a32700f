#pragma once
// A record the host sends on to the service: `Body<Record>` is the record under the service's
// keys, its `body_fields()`. Written, every field is present, an absent one as null, unless the
// record sets `absent_left_out` (json/write.hpp then leaves such a field out).
#include <string_view>

namespace quillora::json {

template <class T>
struct Body : T {
  static constexpr std::string_view record_name = T::record_name;
  static constexpr auto fields() { return T::body_fields(); }
};

template <class T>
Body<T> body_of(const T& record) {
  return Body<T>{record};
}

}  // namespace quillora::json
