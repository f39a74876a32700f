/*
 * Replaces qpdf's Flate decoding with one that bounds its output, and refuses four other filters.
 * Compressed data enters a guard, then passes through inflate, a byte limit, an optional predictor
 * and on to the caller's pipeline; exceptions travel back up the same chain. BudgetScope sets a
 * thread-local pointer through which the stages find their limits and report what went wrong. The
 * scope must therefore be open on the thread that decodes, and install_capped_filters must have
 * run before.
 */
#include "files/capped_stream_filters.hpp"

#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFStreamFilter.hh>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace quillora::pdf_load {
namespace {

// 12 MiB, the cap for one stream when no budget is in scope; there is no total then.
constexpr std::size_t kDefaultPerStream = std::size_t(12) << 20;

// Not owned: the budget has to outlive the scope that set it.
thread_local InflateBudget* current_budget = nullptr;

// Counts what the decompressor produces and stops it past the limits.
class LimitPipeline final : public Pipeline {
 public:
  explicit LimitPipeline(Pipeline* next) : Pipeline("capped inflate", next) {}
  void write(unsigned char const* data, size_t len) override {
    InflateBudget* budget = current_budget;
    const std::size_t per_stream = budget ? budget->per_stream : kDefaultPerStream;
    // Subtracting from the limit, clamped by min, cannot wrap as produced_ + len could. With a
    // limit of 100 and 90 produced, 10 more bytes pass and 11 throw.
    if (len > per_stream - std::min(per_stream, produced_) ||
        (budget && len > budget->total - std::min(budget->total, budget->used))) {
      // Set before the throw, so that GuardPipeline sees it and does not also report the stream as
      // failed.
      if (budget) budget->exceeded = true;
      throw std::length_error("decoded stream exceeds its limit");
    }
    produced_ += len;
    if (budget) budget->used += len;
    // Counted before the predictor runs, so PNG filter-type bytes use up budget too.
    getNext()->write(data, len);
  }
  void finish() override { getNext()->finish(); }

 private:
  std::size_t produced_ = 0;
};

// Marks the load as failed when the stream's data cannot be decoded.
class GuardPipeline final : public Pipeline {
 public:
  explicit GuardPipeline(Pipeline* next) : Pipeline("decode guard", next) {}
  void write(unsigned char const* data, size_t len) override {
    guarded([&] { getNext()->write(data, len); });
  }
  void finish() override {
    guarded([&] { getNext()->finish(); });
  }

 private:
  // Catches whatever any later stage throws, the caller's pipeline included, and rethrows it after
  // recording the failure.
  template <class F>
  void guarded(F&& f) {
    try {
      f();
    } catch (...) {
      if (InflateBudget* budget = current_budget; budget && !budget->exceeded) budget->failed = true;
      throw;
    }
  }
};

// PNG predictors (10–15): every row starts with its own filter type.
class PngPredictor final : public Pipeline {
 public:
  // Both rows hold one extra byte in front for the filter type. The prior row starts as zeros,
  // which is what the first row's "up" bytes must be.
  PngPredictor(Pipeline* next, std::size_t row_bytes, std::size_t pixel_bytes)
      : Pipeline("png predictor", next),
        row_(row_bytes + 1, 0),
        prior_(row_bytes + 1, 0),
        bpp_(pixel_bytes) {}

  void write(unsigned char const* data, size_t len) override {
    // Chunks need not match rows: bytes gather until a row is full, and one chunk may complete
    // several.
    while (len > 0) {
      const std::size_t n = std::min(len, row_.size() - filled_);
      std::memcpy(row_.data() + filled_, data, n);
      filled_ += n;
      data += n;
      len -= n;
      if (filled_ == row_.size()) emit_row();
    }
  }
  void finish() override {
    if (filled_ > 0) {  // a short last row is completed with zeros
      std::fill(row_.begin() + static_cast<std::ptrdiff_t>(filled_), row_.end(), 0);
      emit_row();
    }
    getNext()->finish();
  }

 private:
  // Undoes the filter in place, left to right, so x[i - bpp_] is already decoded when it is read.
  void emit_row() {
    unsigned char* x = row_.data() + 1;
    const unsigned char* up = prior_.data() + 1;
    const std::size_t n = row_.size() - 1;
    switch (row_[0]) {
      case 0: break;
      case 1:
        // The first pixel has nothing to its left and stays as it is.
        for (std::size_t i = bpp_; i < n; ++i) x[i] = static_cast<unsigned char>(x[i] + x[i - bpp_]);
        break;
      case 2:
        for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<unsigned char>(x[i] + up[i]);
        break;
      case 3:
        for (std::size_t i = 0; i < n; ++i) {
          // The sum is wider than a byte and keeps its carry: left 200 and up 100 average to 150.
          const unsigned left = i >= bpp_ ? x[i - bpp_] : 0;
          x[i] = static_cast<unsigned char>(x[i] + (left + up[i]) / 2);
        }
        break;
      case 4:
        for (std::size_t i = 0; i < n; ++i) {
          const int a = i >= bpp_ ? x[i - bpp_] : 0, b = up[i], c = i >= bpp_ ? up[i - bpp_] : 0;
          const int p = a + b - c;
          const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          // Paeth picks the neighbour nearest to a + b - c, ties going to left, then up. For a =
          // 10, b = 20, c = 15 the estimate is 15, so c is chosen.
          const int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
          x[i] = static_cast<unsigned char>(x[i] + pred);
        }
        break;
      default: throw std::runtime_error("invalid PNG predictor row filter");
    }
    getNext()->write(x, n);
    // The decoded row becomes the prior one; the old contents left in row_ are overwritten before
    // the next emit.
    std::swap(row_, prior_);
    filled_ = 0;
  }

  std::vector<unsigned char> row_, prior_;
  std::size_t bpp_;
  std::size_t filled_ = 0;
};

// TIFF predictor 2 with 8- or 16-bit samples: each sample adds the one to its left.
class TiffPredictor final : public Pipeline {
 public:
  TiffPredictor(Pipeline* next, std::size_t row_bytes, std::size_t colors, bool wide)
      : Pipeline("tiff predictor", next), row_(row_bytes, 0), colors_(colors), wide_(wide) {}

  void write(unsigned char const* data, size_t len) override {
    while (len > 0) {
      const std::size_t n = std::min(len, row_.size() - filled_);
      std::memcpy(row_.data() + filled_, data, n);
      filled_ += n;
      data += n;
      len -= n;
      if (filled_ == row_.size()) emit_row(row_.size());
    }
  }
  void finish() override {
    // Unlike the PNG stage, a short last row goes out at its real length, without padding.
    if (filled_ > 0) emit_row(filled_);
    getNext()->finish();
  }

 private:
  void emit_row(std::size_t n) {
    unsigned char* x = row_.data();
    if (!wide_) {
      for (std::size_t i = colors_; i < n; ++i) x[i] = static_cast<unsigned char>(x[i] + x[i - colors_]);
    } else {
      const std::size_t step = colors_ * 2;
      for (std::size_t i = step; i + 1 < n; i += 2) {
        // Samples are big-endian and added whole, so the carry crosses bytes: 0x00FF + 0x0001
        // gives 0x0100. Sums past 0xFFFF wrap.
        const unsigned v = ((x[i] << 8) | x[i + 1]) + ((x[i - step] << 8) | x[i - step + 1]);
        x[i] = static_cast<unsigned char>((v >> 8) & 0xFF);
        x[i + 1] = static_cast<unsigned char>(v & 0xFF);
      }
    }
    getNext()->write(x, n);
    filled_ = 0;
  }

  std::vector<unsigned char> row_;
  std::size_t colors_;
  bool wide_;
  std::size_t filled_ = 0;
};

// Holds one stream's parameters and owns its pipeline stages; setDecodeParms must succeed before
// getDecodePipeline, which relies on row_bytes_.
class CappedFlate final : public QPDFStreamFilter {
 public:
  bool setDecodeParms(QPDFObjectHandle parms) override {
    if (parms.isNull() || !parms.isDictionary()) return true;
    for (const auto& key : parms.getKeys()) {
      QPDFObjectHandle value = parms.getKey(key);
      long long* target = key == "/Predictor"          ? &predictor_
                          : key == "/Columns"          ? &columns_
                          : key == "/Colors"           ? &colors_
                          : key == "/BitsPerComponent" ? &bits_
                                                       : nullptr;
      // Unknown keys are ignored, but a known one that is not an integer refuses the stream.
      if (!target) continue;
      if (!value.isInteger()) return false;
      *target = value.getIntValue();
    }
    // Without a predictor the row geometry is unused, so it is not checked.
    if (predictor_ == 1) return true;
    if (predictor_ != 2 && (predictor_ < 10 || predictor_ > 15)) return false;
    if (columns_ <= 0 || colors_ <= 0 || colors_ > 64) return false;
    if (bits_ != 1 && bits_ != 2 && bits_ != 4 && bits_ != 8 && bits_ != 16) return false;
    // TiffPredictor adds whole bytes or byte pairs and cannot handle packed smaller samples.
    if (predictor_ == 2 && bits_ < 8) return false;
    const std::size_t per_stream = current_budget ? current_budget->per_stream : kDefaultPerStream;
    const unsigned long long bits_per_row = static_cast<unsigned long long>(columns_) * colors_ * bits_;
    // Columns are checked first: a huge count could wrap bits_per_row and make the row look small.
    if (columns_ > static_cast<long long>(per_stream) * 8 || (bits_per_row + 7) / 8 > per_stream) {
      return false;  // a row larger than the whole stream may be
    }
    // Rounds up to whole bytes: 10 columns of one 1-bit colour take 2.
    row_bytes_ = static_cast<std::size_t>((bits_per_row + 7) / 8);
    return true;
  }

  Pipeline* getDecodePipeline(Pipeline* next) override {
    Pipeline* tail = next;
    if (predictor_ >= 10) {
      // The distance to the left neighbour in bytes, at least 1: three 8-bit colours give 3, one
      // 1-bit colour gives 1.
      const std::size_t pixel = std::max<std::size_t>(1, static_cast<std::size_t>(colors_ * bits_ + 7) / 8);
      predictor_stage_ = std::make_unique<PngPredictor>(tail, row_bytes_, pixel);
      tail = predictor_stage_.get();
    } else if (predictor_ == 2) {
      predictor_stage_ =
          std::make_unique<TiffPredictor>(tail, row_bytes_, static_cast<std::size_t>(colors_), bits_ == 16);
      tail = predictor_stage_.get();
    }
    // Stages are built from the last to the first, since each needs its successor's pointer.
    limit_ = std::make_unique<LimitPipeline>(tail);
    inflate_ = std::make_unique<Pl_Flate>("capped inflate", limit_.get(), Pl_Flate::a_inflate);
    guard_ = std::make_unique<GuardPipeline>(inflate_.get());
    return guard_.get();
  }

 private:
  long long predictor_ = 1, columns_ = 0, colors_ = 1, bits_ = 8;
  std::size_t row_bytes_ = 0;
  // Declared from last stage to first, so destruction runs the other way and no stage outlives the
  // one it points to.
  std::unique_ptr<Pipeline> predictor_stage_, limit_, inflate_, guard_;
};

// Records the refusal in the budget, so the loader can tell it from damaged data; answering false
// means no pipeline is requested.
class RefusedFilter final : public QPDFStreamFilter {
 public:
  bool setDecodeParms(QPDFObjectHandle) override {
    if (InflateBudget* budget = current_budget) budget->refused = true;
    return false;
  }
  Pipeline* getDecodePipeline(Pipeline*) override { return nullptr; }
};

}  // namespace

// Scopes may nest: each restores the pointer it found, so they must end in reverse order on the
// same thread.
BudgetScope::BudgetScope(InflateBudget& budget) : previous_(current_budget) { current_budget = &budget; }
BudgetScope::~BudgetScope() { current_budget = previous_; }

void install_capped_filters() {
  static std::once_flag once;
  // Registration is process-wide, so it happens once; concurrent callers wait until it is
  // complete. The factories make a new filter per call, keeping parameters and byte counts
  // separate.
  std::call_once(once, [] {
    QPDF::registerStreamFilter("/FlateDecode", [] { return std::make_shared<CappedFlate>(); });
    for (const char* name : {"/LZWDecode", "/RunLengthDecode", "/ASCII85Decode", "/ASCIIHexDecode"}) {
      QPDF::registerStreamFilter(name, [] { return std::make_shared<RefusedFilter>(); });
    }
  });
}

}  // namespace quillora::pdf_load
