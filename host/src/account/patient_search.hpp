#pragma once
// The path of a patient search: the text trimmed of Unicode white space and form-encoded as
// the value of "q".
#include <string>
#include <string_view>

namespace quillora::account {

// application/x-www-form-urlencoded as browsers write a value: ASCII letters, digits and
// "*-._" stay, a space becomes "+", every other UTF-8 byte "%XX" in upper-case hex.
std::string form_encode(std::string_view text);

// "me/patients?q=" and the encoded, trimmed text; "q" is there even when nothing is left.
std::string patient_search_path(std::string_view query);

}  // namespace quillora::account
