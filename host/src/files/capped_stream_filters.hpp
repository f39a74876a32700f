#pragma once
// The PDF reader unpacks cross-reference and object streams while it loads a document, with
// no limit of its own: a small file can inflate to gigabytes. These filters take the place of
// its built-in ones for the generic compressions and stop any stream past a limit.
#include <cstddef>

namespace quillora::pdf_load {

struct InflateBudget {
  std::size_t per_stream;  // decoded bytes of one stream
  std::size_t total;       // decoded bytes of all the streams of one load
  std::size_t used = 0;
  bool exceeded = false;  // a limit was reached
  bool refused = false;   // a stream needed a compression not unpacked during a load
  bool failed = false;    // a stream's data was damaged

  bool tripped() const { return exceeded || refused || failed; }
};

// While alive, the streams unpacked on this thread count against `budget`.
class BudgetScope {
 public:
  explicit BudgetScope(InflateBudget& budget);
  ~BudgetScope();
  BudgetScope(const BudgetScope&) = delete;
  BudgetScope& operator=(const BudgetScope&) = delete;

 private:
  InflateBudget* previous_;
};

// Registers the filters once for the process. Flate (with PNG and TIFF predictors) is
// unpacked under the budget; LZW, run-length and the ASCII encodings are refused, since no
// writer uses them for the object and cross-reference streams a load needs.
void install_capped_filters();

}  // namespace quillora::pdf_load
