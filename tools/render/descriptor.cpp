/*
 * Moves and closes an owned file descriptor, with -1 marking an empty owner.
 */
#include "descriptor.hpp"

#include <unistd.h>

#include <utility>

namespace render {

Descriptor::Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    // Releases the descriptor held so far, which would otherwise leak.
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Descriptor::~Descriptor() {
  close();
}

int Descriptor::close() {
  if (fd_ < 0) return 0;
  // Empties the owner before closing, so a second close, or the destructor, does nothing even if
  // this one fails.
  return ::close(std::exchange(fd_, -1));
}

}  // namespace render
