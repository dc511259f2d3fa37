/*
 * Turns lines of text into positioned glyphs, using font files held in memory. One shared
 * FontSystem opens each file with FreeType, for drawing through Cairo, and with HarfBuzz, for
 * shaping. A request to shape goes to the cache first; on a miss the line is split into runs of
 * one face, and the runs are shaped in turn along a common pen position. The free functions at the
 * end use the same instance, so a measured width is the width of the shaped line.
 */
#include "font_system.hpp"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <cmath>
#include <cstring>

namespace guikit::embedded {
// The arrays are declared without a length, so sizeof cannot be used on them and each needs its
// size beside it.
extern const std::uint8_t geist_regular[];
extern const std::size_t geist_regular_size;
extern const std::uint8_t geist_medium[];
extern const std::size_t geist_medium_size;
extern const std::uint8_t geist_semibold[];
extern const std::size_t geist_semibold_size;
extern const std::uint8_t geist_mono_regular[];
extern const std::size_t geist_mono_regular_size;
extern const std::uint8_t geist_mono_medium[];
extern const std::size_t geist_mono_medium_size;
extern const std::uint8_t phosphor_regular[];
extern const std::size_t phosphor_regular_size;
}  // namespace guikit::embedded

namespace guikit {

namespace {

constexpr std::size_t k_cache_limit = 4096;
// Advance of guikit's arrow glyph, in ems.
constexpr float k_arrow_advance = 0.8f;

// Needs i < s.size() and moves i on by at least one byte, so a loop over a line ends even on
// malformed text. For the bytes E2 82 AC the lead gives 2, the next byte makes it 0x82 and the
// last one 0x20AC.
char32_t decode_utf8(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
  char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
  ++i;
  // Stops at the first byte that is not a continuation, so a cut sequence does not swallow the
  // character after it.
  for (; extra > 0 && i < s.size() && (byte(i) & 0xC0) == 0x80; --extra, ++i)
    cp = (cp << 6) | (byte(i) & 0x3F);
  return cp;
}

}  // namespace

FontSystem& FontSystem::shared() {
  // Built on first use; the language makes this initialisation happen once even when several
  // threads arrive together.
  static FontSystem system;
  return system;
}

FontSystem::FontSystem() {
  // Entry i is loaded into faces_[i], which is looked up by Face value, so this order and the enum
  // must change together.
  const std::pair<const std::uint8_t*, std::size_t> files[] = {
      {embedded::geist_regular, embedded::geist_regular_size},
      {embedded::geist_medium, embedded::geist_medium_size},
      {embedded::geist_semibold, embedded::geist_semibold_size},
      {embedded::geist_mono_regular, embedded::geist_mono_regular_size},
      {embedded::geist_mono_medium, embedded::geist_mono_medium_size},
      {embedded::phosphor_regular, embedded::phosphor_regular_size},
  };
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  ft_library_ = library;
  for (std::size_t i = 0; i < std::size(files); ++i) {
    Loaded& f = faces_[i];
    f.data = files[i].first;
    f.size = files[i].second;
    FT_Face face = nullptr;
    // If FreeType fails, the Cairo face stays null and the metrics keep their defaults, with upem
    // at 1000, while the HarfBuzz font below is still created.
    if (library &&
        FT_New_Memory_Face(library, f.data, static_cast<FT_Long>(f.size), 0, &face) == 0) {
      f.ft_face = face;
      f.cairo = cairo_ft_font_face_create_for_ft_face(face, 0);
      f.upem = face->units_per_EM;
      f.ascender = face->ascender;
      f.descender = face->descender;
    }
    // Read-only mode lets HarfBuzz use the bytes in place, and no destroy callback is needed
    // because the arrays live as long as the program.
    hb_blob_t* blob =
        hb_blob_create(reinterpret_cast<const char*>(f.data), static_cast<unsigned>(f.size),
                       HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* hb_face = hb_face_create(blob, 0);
    f.hb = hb_font_create(hb_face);
    // With the scale set to the units per em, positions come back in font units, and
    // shape_uncached multiplies them by size / upem.
    hb_font_set_scale(f.hb, static_cast<int>(f.upem), static_cast<int>(f.upem));
    // The font holds its own reference to the face, and the face to the blob, so only the
    // constructor's references are dropped here.
    hb_face_destroy(hb_face);
    hb_blob_destroy(blob);
  }
}

// The Cairo face uses the FreeType face without owning it, so it is released first, and the
// library goes after all its faces.
FontSystem::~FontSystem() {
  for (Loaded& f : faces_) {
    if (f.hb) hb_font_destroy(f.hb);
    if (f.cairo) cairo_font_face_destroy(f.cairo);
    if (f.ft_face) FT_Done_Face(static_cast<FT_Face>(f.ft_face));
  }
  if (ft_library_) FT_Done_FreeType(static_cast<FT_Library>(ft_library_));
}

Face FontSystem::face_for(Font font) const {
  const int w = static_cast<int>(font.weight);
  switch (font.family) {
    case Family::Geist:
    case Family::Icons:
      // The icon family borrows the text faces; only its arrow is treated apart. A weight of 500
      // picks Medium, and 550 or more picks Semibold.
      return w < 450 ? Face::GeistRegular : w < 550 ? Face::GeistMedium : Face::GeistSemibold;
    case Family::GeistMono:
      return w < 450 ? Face::GeistMonoRegular : Face::GeistMonoMedium;
    case Family::Phosphor:
      return Face::Phosphor;
  }
  return Face::GeistRegular;
}

std::size_t FontSystem::file_size(Face face) const {
  return faces_[index(face)].size;
}

bool FontSystem::has_glyph(Face face, char32_t cp) const {
  hb_codepoint_t g = 0;
  // Glyph 0 is the font's missing-glyph box, so it counts as absent.
  return hb_font_get_nominal_glyph(faces_[index(face)].hb, cp, &g) && g != 0;
}

ShapedLine FontSystem::shape(std::string_view line, Font font, float size) {
  std::string key;
  key.reserve(line.size() + 8);
  // Family, weight in hundreds and the raw bytes of the size form a prefix of fixed length, so the
  // text that follows cannot be mistaken for part of it.
  key.push_back(static_cast<char>(font.family));
  key.push_back(static_cast<char>(static_cast<int>(font.weight) / 100));
  key.append(reinterpret_cast<const char*>(&size), sizeof size);
  key.append(line);
  // The lock is held while shaping as well. The mutex is not recursive, so shape_uncached must not
  // call back into shape.
  std::lock_guard lock(mutex_);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  // A full cache is emptied at once rather than entry by entry. Callers are unaffected because
  // they receive copies.
  if (cache_.size() >= k_cache_limit) cache_.clear();
  ShapedLine shaped = shape_uncached(line, font, size);
  cache_.emplace(std::move(key), shaped);
  return shaped;
}

ShapedLine FontSystem::shape_uncached(std::string_view line, Font font, float size) const {
  const Face primary = face_for(font);
  const Loaded& p = faces_[index(primary)];
  ShapedLine out;
  // The line's height comes from the primary face even if other faces supply glyphs. The descender
  // is negative in font units: -200 of 1000 at size 20 gives a descent of 4.
  out.ascent = p.ascender / p.upem * size;
  out.descent = -p.descender / p.upem * size;

  // Split the line into runs of one face each: the primary face where it has the glyph,
  // else the first other face that does (Geist, Geist Mono, Phosphor).
  const Face fallbacks[] = {primary, Face::GeistRegular, Face::GeistMonoRegular, Face::Phosphor};
  struct Run {
    std::size_t begin, end;
    Face face;
    bool arrow;
  };
  std::vector<Run> runs;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t begin = i;
    const char32_t cp = decode_utf8(line, i);
    const bool arrow = font.family == Family::Icons && cp == k_arrow_down_glyph;
    Face face = primary;
    if (!arrow) {
      // The primary face is tried first. If no face has the character, the run stays with the
      // primary face, which then supplies its missing-glyph box.
      for (Face f : fallbacks) {
        if (has_glyph(f, cp)) {
          face = f;
          break;
        }
      }
    }
    // Neighbours with the same face are joined so that ligatures and kerning work across them. An
    // arrow is kept as its own run, since each one adds its own advance below.
    if (!runs.empty() && runs.back().face == face && runs.back().arrow == arrow && !arrow) {
      runs.back().end = i;
    } else {
      runs.push_back({begin, i, face, arrow});
    }
  }

  float pen = 0.0f;
  hb_buffer_t* buffer = hb_buffer_create();
  for (const Run& run : runs) {
    if (run.arrow) {
      out.glyphs.push_back({0, run.face, pen, 0.0f, true, static_cast<std::uint32_t>(run.begin)});
      pen += k_arrow_advance * size;
      continue;
    }
    const Loaded& f = faces_[index(run.face)];
    const float unit = size / f.upem;
    hb_buffer_reset(buffer);
    // HarfBuzz gets the whole line with the run marked inside it, so it sees the neighbouring text
    // as context and reports clusters as byte offsets into the line.
    hb_buffer_add_utf8(buffer, line.data(), static_cast<int>(line.size()),
                       static_cast<unsigned>(run.begin), static_cast<int>(run.end - run.begin));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(f.hb, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned g = 0; g < count; ++g) {
      // HarfBuzz measures y upwards and the glyph's y grows downwards, hence the sign. The offset
      // shifts only this glyph; the advance moves the pen.
      out.glyphs.push_back({info[g].codepoint, run.face, pen + pos[g].x_offset * unit,
                            -pos[g].y_offset * unit, false, info[g].cluster});
      pen += pos[g].x_advance * unit;
    }
  }
  hb_buffer_destroy(buffer);
  out.width = pen;
  return out;
}

// The width is that of the widest line. Empty text counts as one line, and a final newline adds an
// empty one, so "a\n" is two lines high.
Size measure_text(const std::string& content, Font font, float size, LineHeight line_height) {
  float width = 0.0f;
  int lines = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = content.find('\n', start);
    const std::string_view line(content.data() + start,
                                (nl == std::string::npos ? content.size() : nl) - start);
    width = std::max(width, FontSystem::shared().shape(line, font, size).width);
    ++lines;
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return {width, lines * line_height.to_pixels(size)};
}

bool font_has_glyph(Font font, char32_t cp) {
  // The arrow is drawn as a path, so it exists whatever the font files contain.
  if (font.family == Family::Icons && cp == k_arrow_down_glyph) return true;
  FontSystem& fs = FontSystem::shared();
  return fs.has_glyph(fs.face_for(font), cp);
}

std::size_t font_file_size(Font font) {
  // The icon family has no file of its own, though face_for would map it to a text face.
  if (font.family == Family::Icons) return 0;
  FontSystem& fs = FontSystem::shared();
  return fs.file_size(fs.face_for(font));
}

}  // namespace guikit
