// The text forms of a condition scheme as the server hands them back: the
// control list, the value lines and a selection panel's saved rows.
#include <cstdint>
#include <string>

#include "framework/SchemeText.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = kq::fuzz::Text(data, size);
  const std::string_view controls = kq::fuzz::Take(rest);
  const std::string_view values = kq::fuzz::Take(rest);
  const std::string_view rows = rest;

  for (const kqr::TSchemeEntry& e : kqr::ParseSchemeControls(controls))
    if (e.Usable() && (e.Component.empty() || e.Property.empty())) __builtin_trap();

  // Every cut must shorten the text, or a restore would never end.
  kq::AnsiString text(values);
  while (!text.empty()) {
    const std::size_t before = text.size();
    kqr::CutSchemeLine(text);
    if (text.size() >= before) __builtin_trap();
  }

  // Keeping empty records can only add rows.
  if (kqr::ParseSchemeRows(rows, true).size() < kqr::ParseSchemeRows(rows, false).size()) __builtin_trap();
  return 0;
}
