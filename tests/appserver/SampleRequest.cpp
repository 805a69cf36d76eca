/*
 * Builds a job request as nested Variant arrays: an environment counted from 1, then captions and
 * values with one entry per option, and for periodic jobs two more elements. The settings in
 * SampleRequest decide the array bounds and the form of the numbers, so a test changes a field or
 * patches the finished array to get a variant.
 */
#include "tests/appserver/SampleRequest.h"

#include "platform/base/CodePage.h"

namespace kq::test {

Variant Widened(const std::string& bytes) { return Variant(MultiByteToWide(936, bytes)); }

Variant BuildRequest(const SampleRequest& r) {
  // Covers the environment and the choice value; numbers in the periodic elements stay integers
  // either way.
  auto number = [&](int n) { return r.numbersAsTexts ? Widened(std::to_string(n)) : Variant(n); };
  Variant env = VarArrayCreate({1, r.envCount});
  env.PutElement({1}, Widened(r.program));
  env.PutElement({2}, number(r.envCount));
  env.PutElement({3}, number(r.options));
  env.PutElement({4}, Widened(r.company));
  env.PutElement({5}, Widened(r.user));
  env.PutElement({6}, Widened(r.database));
  env.PutElement({7}, VarFromDateTime(45292.5));
  env.PutElement({8}, Widened(r.program + "S.Class1"));
  env.PutElement({9}, Widened(r.periodic ? "r" : "R"));
  env.PutElement({10}, number(r.periodic ? 2 : 0));
  env.PutElement({11}, VarFromDateTime(45292.75));
  env.PutElement({12}, r.element12);
  if (r.envCount >= 14) {
    env.PutElement({13}, number(1));
    env.PutElement({14}, Widened("A"));
  }

  Variant captions = VarArrayCreate({1, r.options});
  Variant values = VarArrayCreate({1, r.options});
  // With the default three options this gives a range, a choice and a plain "Y"; further options
  // are "Y" too.
  for (int i = 1; i <= r.options; ++i) {
    captions.PutElement({i}, VarArrayOf({Widened(r.captionBytes), Widened("ed" + std::to_string(i))}));
    if (i == 1) {
      // A range, as a date range panel gives it.
      values.PutElement({i}, VarArrayOf({Widened("\x04"), Widened("20240101"), Widened("20240131")}));
    } else if (i == 2) {
      values.PutElement({i}, VarArrayOf({number(2), Widened(r.captionBytes)}));  // a choice
    } else {
      values.PutElement({i}, Widened("Y"));
    }
  }

  // The upper bound is inclusive: 2 makes three elements, 4 makes five.
  Variant request = VarArrayCreate({0, r.periodic ? 4 : 2});
  request.PutElement({0}, env);
  request.PutElement({1}, captions);
  request.PutElement({2}, values);
  if (r.periodic) {
    Variant pattern = VarArrayOf({Variant(0), Widened("1")});
    Variant range = VarArrayOf({Widened("20240101"), Variant(0)});
    request.PutElement({3}, VarArrayOf({Widened("Y"), Widened("08:30"), pattern, range}));
    // The literal is split after \x03 because a hex escape takes every hex digit that follows:
    // "\x03ed1" would be read as one escape.
    request.PutElement({4}, VarArrayOf({Variant(1), Widened("1\x03" "ed1\x03Y\x03" "0\x03" "0\x03" "0\x03" "0\x03" "D\x03" "1")}));
  }
  return request;
}

} // namespace kq::test
