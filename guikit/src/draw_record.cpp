#include "guikit/draw_record.hpp"

#include <cairo.h>

#include <algorithm>

namespace guikit {

void DrawRecord::add(std::string key, PixelRect extent, std::shared_ptr<const void> keep) {
  entries_.push_back({std::move(key), extent, std::move(keep)});
}

void DrawRecord::clear() {
  entries_.clear();
}

std::vector<PixelRect> DrawRecord::damage(const DrawRecord& before, const DrawRecord& after) {
  const std::vector<Entry>& a = before.entries_;
  const std::vector<Entry>& b = after.entries_;
  const auto same = [](const Entry& l, const Entry& r) {
    return l.key == r.key && l.extent == r.extent;
  };
  // A pixel outside every primitive between the common head and the common tail is
  // touched by the same primitives in the same order in both frames, so it keeps its
  // colour; the primitives in between, old and new, bound what changes.
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && same(a[head], b[head])) ++head;
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         same(a[a.size() - 1 - tail], b[b.size() - 1 - tail]))
    ++tail;
  cairo_region_t* region = cairo_region_create();
  const auto add_range = [region](const std::vector<Entry>& list, std::size_t from,
                                  std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const PixelRect& e = list[i].extent;
      if (e.width <= 0 || e.height <= 0) continue;
      const cairo_rectangle_int_t r{e.x, e.y, e.width, e.height};
      cairo_region_union_rectangle(region, &r);
    }
  };
  add_range(a, head, a.size() - tail);
  add_range(b, head, b.size() - tail);
  std::vector<PixelRect> out;
  const int n = cairo_region_num_rectangles(region);
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    out.push_back({r.x, r.y, r.width, r.height});
  }
  cairo_region_destroy(region);
  return out;
}

}  // namespace guikit
