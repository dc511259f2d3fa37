// The text system: the six embedded faces (FreeType for Cairo, HarfBuzz for shaping),
// face selection by family and weight, shaping with per-code-point fallback between the
// faces, and a cache of shaped lines. Process-wide; guarded for the UI threads.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "guikit/font.hpp"

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct hb_font_t hb_font_t;

namespace guikit {

// Indices of the embedded faces, in the order they are registered.
enum class Face : std::uint8_t {
  GeistRegular,
  GeistMedium,
  GeistSemibold,
  GeistMonoRegular,
  GeistMonoMedium,
  Phosphor,
  Count,
};

// One positioned glyph of a shaped line; positions in pixels at the shaped size,
// relative to the line's origin on the baseline.
struct ShapedGlyph {
  std::uint32_t index = 0;
  Face face = Face::GeistRegular;
  float x = 0.0f;
  float y = 0.0f;
  bool arrow = false;         // guikit's own down arrow, drawn as a path (index unused)
  std::uint32_t cluster = 0;  // byte offset of the glyph's text
};

struct ShapedLine {
  std::vector<ShapedGlyph> glyphs;
  float width = 0.0f;
  float ascent = 0.0f;   // pixels above the baseline of the primary face
  float descent = 0.0f;  // pixels below the baseline (positive)
};

class FontSystem {
 public:
  static FontSystem& shared();

  Face face_for(Font font) const;
  std::size_t file_size(Face face) const;
  bool has_glyph(Face face, char32_t code_point) const;
  // Shapes one line (no '\n') at `size` pixels; cached.
  ShapedLine shape(std::string_view line, Font font, float size);
  cairo_font_face_t* cairo_face(Face face) const { return faces_[index(face)].cairo; }

  FontSystem(const FontSystem&) = delete;
  FontSystem& operator=(const FontSystem&) = delete;

 private:
  FontSystem();
  ~FontSystem();
  static std::size_t index(Face f) { return static_cast<std::size_t>(f); }
  ShapedLine shape_uncached(std::string_view line, Font font, float size) const;

  struct Loaded {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    void* ft_face = nullptr;
    cairo_font_face_t* cairo = nullptr;
    hb_font_t* hb = nullptr;
    float upem = 1000.0f;
    float ascender = 0.0f;   // font units
    float descender = 0.0f;  // font units, negative below the baseline
  };
  void* ft_library_ = nullptr;
  Loaded faces_[static_cast<std::size_t>(Face::Count)];
  std::mutex mutex_;
  std::unordered_map<std::string, ShapedLine> cache_;
};

}  // namespace guikit
