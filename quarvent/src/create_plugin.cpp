/*
 * Makes a new OrganPlugin on each call; the caller owns it.
 */
#include "quarvent/create_plugin.hpp"

#include "quarvent/organ_plugin.hpp"

namespace quarvent {

std::unique_ptr<plugkit::Plugin> create_plugin() {
  return std::make_unique<OrganPlugin>();
}

}  // namespace quarvent
