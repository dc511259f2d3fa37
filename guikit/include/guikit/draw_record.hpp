// What a frame drew, primitive by primitive: each one's values with the transform and clip
// it was drawn under, and the device pixels it can touch. Two frames' records give the
// pixels that differ between them. UI thread.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace guikit {

// A rectangle of whole device pixels.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Disjoint rectangles covering every pixel of `rects` (empty ones add nothing), or only
// those inside `bounds`.
std::vector<PixelRect> covering(const std::vector<PixelRect>& rects,
                                const std::optional<PixelRect>& bounds = std::nullopt);

class DrawRecord {
 public:
  // Appends a primitive: `key` holds everything that decides its pixels, `extent` every
  // pixel it may change; `keep` holds what the key names by address (a cached surface) so
  // that the address is not reused while the record lives.
  void add(std::string key, PixelRect extent, std::shared_ptr<const void> keep = {});
  void clear();
  std::size_t size() const { return entries_.size(); }

  // The device rectangles (disjoint) outside which drawing `after` gives the same pixels
  // as drawing `before`; empty when both drew the same.
  static std::vector<PixelRect> damage(const DrawRecord& before, const DrawRecord& after);

 private:
  struct Entry {
    std::string key;
    PixelRect extent;
    std::shared_ptr<const void> keep;
  };
  std::vector<Entry> entries_;
};

}  // namespace guikit
