/*
 * Hands every caller one shared, stateless wrapper around lrand48, built on first use.
 */
#include "board/Draws.h"

#include <cstdlib>

namespace board {

namespace {

class LibraryDraws final : public Draws {
 public:
  long next() override { return lrand48(); }
};

}  // namespace

Draws& gameDraws() {
  static LibraryDraws draws;
  return draws;
}

}  // namespace board
