#pragma once
// Seeds for the board's generator (srand48/lrand48) whose next draws a test
// needs: the game draws from that generator in whatever state it is, so a
// test seeds it just before the move whose draws it wants to fix.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace run_scene_test {

// The first seed after which the next `count` draws satisfy `wanted` (given
// them as a vector, oldest first); 0, with a test failure, if none is found.
template <class F>
long seedWhere(int count, F wanted) {
  std::vector<long> draws(static_cast<std::size_t>(count));
  for (long seed = 1; seed < 2'000'000; ++seed) {
    srand48(seed);
    for (long& draw : draws) draw = lrand48();
    if (wanted(draws)) return seed;
  }
  ADD_FAILURE() << "no seed gives the wanted draws";
  return 0;
}

}  // namespace run_scene_test
