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

namespace {

// Past this many primitives added or dropped, the frames are taken as unlike throughout
// (the search below grows with its square).
constexpr int k_max_edits = 256;

// Marks in `kept_a` / `kept_b` the entries of a[0, n) and b[0, m) that a longest common
// subsequence pairs up (Myers' O((n + m) d) search); false when more than k_max_edits
// entries differ.
template <class Same>
bool match(int n, int m, Same same, std::vector<char>& kept_a, std::vector<char>& kept_b) {
  const int max = n + m;
  std::vector<int> v(static_cast<std::size_t>(2 * max + 3), 0);
  const auto at = [&](int k) -> int& { return v[static_cast<std::size_t>(k + max + 1)]; };
  // The furthest x of every diagonal k in [-d, d] before step d.
  std::vector<std::vector<int>> trace;
  for (int d = 0; d <= std::min(max, k_max_edits); ++d) {
    trace.emplace_back(&at(-d), &at(-d) + 2 * d + 1);
    for (int k = -d; k <= d; k += 2) {
      int x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
      int y = x - k;
      while (x < n && y < m && same(x, y)) ++x, ++y;
      at(k) = x;
      if (x < n || y < m) continue;
      // Walk back from (n, m), marking the diagonal runs as kept.
      for (int e = d; e >= 0; --e) {
        const std::vector<int>& before = trace[static_cast<std::size_t>(e)];
        const auto was = [&](int kk) { return before[static_cast<std::size_t>(kk + e)]; };
        const int kk = x - y;
        int px = 0, py = 0;
        if (e > 0) {
          const int pk = (kk == -e || (kk != e && was(kk - 1) < was(kk + 1))) ? kk + 1 : kk - 1;
          px = was(pk);
          py = px - pk;
          // The step from (px, py) leaves one entry out, then a diagonal follows.
          const int sx = pk == kk + 1 ? px : px + 1, sy = sx - kk;
          for (; x > sx && y > sy; --x, --y) {
            kept_a[static_cast<std::size_t>(x - 1)] = 1;
            kept_b[static_cast<std::size_t>(y - 1)] = 1;
          }
        } else {
          for (; x > 0 && y > 0; --x, --y) {
            kept_a[static_cast<std::size_t>(x - 1)] = 1;
            kept_b[static_cast<std::size_t>(y - 1)] = 1;
          }
        }
        x = px, y = py;
      }
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<PixelRect> DrawRecord::damage(const DrawRecord& before, const DrawRecord& after) {
  const std::vector<Entry>& a = before.entries_;
  const std::vector<Entry>& b = after.entries_;
  const auto same = [](const Entry& l, const Entry& r) {
    return l.key == r.key && l.extent == r.extent;
  };
  // Primitives paired in order between the frames, equal in values and extent, leave the
  // pixels outside every unpaired primitive as they were: such a pixel is touched by the
  // same primitives in the same order in both frames. The unpaired ones, old and new,
  // bound what changes. The common head and tail are paired first, the rest by a longest
  // common subsequence.
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && same(a[head], b[head])) ++head;
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         same(a[a.size() - 1 - tail], b[b.size() - 1 - tail]))
    ++tail;
  const int n = static_cast<int>(a.size() - head - tail);
  const int m = static_cast<int>(b.size() - head - tail);
  std::vector<char> kept_a(static_cast<std::size_t>(n), 0), kept_b(static_cast<std::size_t>(m), 0);
  if (!match(
          n, m,
          [&](int x, int y) {
            return same(a[head + static_cast<std::size_t>(x)],
                        b[head + static_cast<std::size_t>(y)]);
          },
          kept_a, kept_b)) {
    std::fill(kept_a.begin(), kept_a.end(), 0);
    std::fill(kept_b.begin(), kept_b.end(), 0);
  }
  std::vector<PixelRect> unpaired;
  const auto add = [&unpaired](const std::vector<Entry>& list, std::size_t from,
                               const std::vector<char>& kept) {
    for (std::size_t i = 0; i < kept.size(); ++i)
      if (!kept[i]) unpaired.push_back(list[from + i].extent);
  };
  add(a, head, kept_a);
  add(b, head, kept_b);
  return covering(unpaired);
}

std::vector<PixelRect> covering(const std::vector<PixelRect>& rects,
                                const std::optional<PixelRect>& bounds) {
  cairo_region_t* region = cairo_region_create();
  for (const PixelRect& e : rects) {
    if (e.width <= 0 || e.height <= 0) continue;
    const cairo_rectangle_int_t r{e.x, e.y, e.width, e.height};
    cairo_region_union_rectangle(region, &r);
  }
  if (bounds) {
    const cairo_rectangle_int_t inside{bounds->x, bounds->y, bounds->width, bounds->height};
    cairo_region_intersect_rectangle(region, &inside);
  }
  std::vector<PixelRect> out;
  const int count = cairo_region_num_rectangles(region);
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    out.push_back({r.x, r.y, r.width, r.height});
  }
  cairo_region_destroy(region);
  return out;
}

}  // namespace guikit
