#pragma once
// Reading an account record the way the page's JSON reader reports it: every value that is
// present is checked before a missing key is named, so a wrong value is never hidden behind a
// key the physician's form left out. Records are the ones of account_records.hpp.
#include <tuple>

#include "json/read.hpp"

namespace quillora::account {

template <class T>
struct InputRecord {
  T value;
};

}  // namespace quillora::account

namespace quillora::json {

template <class T>
struct Reader<account::InputRecord<T>> {
  static ReadError read(const json& v, account::InputRecord<T>& out, const ReadContext& ctx) {
    if (v.is_object()) {
      T scratch{};
      ReadError err;
      std::apply([&](const auto&... f) { (void)(... && !(err = check_present(v, f, scratch, ctx))); },
                 RecordSpec<T>::fields());
      if (err) return err;
    }
    return Reader<T>::read(v, out.value, ctx);
  }

 private:
  template <class M>
  static ReadError check_present(const json& object, const Field<T, M>& f, T& scratch,
                                 const ReadContext& ctx) {
    const auto it = object.find(f.key);
    if (it == object.end()) return std::nullopt;
    if (ctx.duplicates && ctx.duplicates->contains(object, f.key)) {
      return "duplicate field `" + std::string(f.key) + "`";
    }
    return Reader<M>::read(*it, scratch.*(f.member), ctx);
  }
};

}  // namespace quillora::json
