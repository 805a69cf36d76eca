#pragma once
// The virtual-table slot of a virtual member function, for the contract
// tests (Itanium C++ ABI, GCC and Clang on Linux): a pointer to a virtual
// member is {ptr, adj} with ptr = 1 + the function's byte offset in the
// virtual table.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace kqtest {

template <class M>
std::ptrdiff_t SlotOf(M member) {
  struct Representation {
    std::ptrdiff_t ptr;
    std::ptrdiff_t adj;
  };
  static_assert(sizeof(M) == sizeof(Representation));
  Representation r;
  std::memcpy(&r, &member, sizeof r);
  EXPECT_EQ(r.adj, 0);
  EXPECT_EQ(r.ptr % static_cast<std::ptrdiff_t>(sizeof(void*)), 1) << "not a virtual member";
  return (r.ptr - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

} // namespace kqtest
