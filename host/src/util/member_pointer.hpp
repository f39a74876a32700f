#pragma once
// A pointer to a data member by name, `MemberPointer<Record, std::string>` for
// `std::string Record::*`, which every clang-format release the project meets lays out alike.

namespace quillora {

template <class Record, class Member>
using MemberPointer = Member Record::*;

}  // namespace quillora
