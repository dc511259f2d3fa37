#pragma once
// A file descriptor owned: closed when its owner goes. Main thread.

namespace render {

// Owns a file descriptor; -1 when it holds none.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept;
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();

  int get() const { return fd_; }
  // Closes it now, for the caller to see the result (0, or -1 with errno set).
  int close();

 private:
  int fd_ = -1;
};

}  // namespace render
