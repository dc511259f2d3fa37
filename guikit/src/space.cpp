/*
 * Lays out an empty box whose size comes from sizing and limits alone.
 */
#include "guikit/space.hpp"

namespace guikit {

Node Space::layout(Tree&, const Limits& limits) {
  return Node(limits.width(sizing_.width).height(sizing_.height).resolve(sizing_, {0, 0}));
}

}  // namespace guikit
