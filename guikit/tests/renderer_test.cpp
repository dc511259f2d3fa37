// Offscreen pixel tests of the Cairo renderer at UI scales 1.0 and 1.75.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "guikit/canvas.hpp"
#include "guikit/font.hpp"
#include "guikit/renderer.hpp"

namespace guikit {
namespace {

// The fractional scale puts whole logical positions between device pixels, for example 10 * 1.75 =
// 17.5, so edges that are crisp at 1.0 are antialiased at 1.75. Sample points in the tests have to
// stay clear of such mixed pixels at both scales.
constexpr float k_scales[] = {1.0f, 1.75f};
constexpr Color k_red{1, 0, 0, 1};
constexpr Color k_blue{0, 0, 1, 1};

// Pixel at a logical position (the device pixel covering it).
Color at(const Image& image, float scale, float x, float y) {
  // Flooring gives the pixel that contains the point: 11.5 at scale 1.75 is 20.125, so pixel 20.
  // Nothing is clamped here, so callers pass positions inside the image.
  return image.pixel(static_cast<int>(std::floor(x * scale)),
                     static_cast<int>(std::floor(y * scale)));
}

// Summed alpha of a logical rectangle: how much ink lies there.
float ink(const Image& image, float scale, Rectangle r) {
  float sum = 0;
  // Both edges are truncated the same way, so two rectangles that share an edge never count a
  // pixel twice.
  for (int y = static_cast<int>(r.y * scale); y < static_cast<int>(r.bottom() * scale); ++y)
    for (int x = static_cast<int>(r.x * scale); x < static_cast<int>(r.right() * scale); ++x)
      sum += image.pixel(x, y).a;
  // Dividing by the squared scale turns device pixels into logical ones, so one limit fits both
  // scales. A solid 10 x 10 square gives 100 at 1.0, and 17 * 17 / 3.0625, about 94, at 1.75,
  // where the last half pixel is truncated away.
  return sum / (scale * scale);
}

void expect_color(Color actual, Color expected, float tolerance = 0.03f) {
  // Alpha is compared along with the colour, so a half covered pixel of the right hue still fails.
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
  EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// The quad spans 10 to 50. At the top right the arc centre is (38, 22), and the sample (48.5,
// 11.5) is 10.5 away on both axes, 14.8 in all, which is beyond the radius of 12 and so empty.
// Swapping any two unlike radii between corners would flip at least one expectation.
TEST(Renderer, CornerRadiiCutEachCornerByItsOwnRadius) {
  // Top-left square, top-right 12, bottom-right 4, bottom-left 12.
  const Radius radius{0, 12, 4, 12};
  struct Case {
    const char* corner;
    float x, y;  // a point 1.5 px inside the corner along both edges
    bool filled;
  };
  const Case cases[] = {
      {"top-left", 11.5f, 11.5f, true},
      {"top-right", 48.5f, 11.5f, false},
      {"bottom-right", 48.5f, 48.5f, true},  // 3.5 px from a radius-4 arc centre
      {"bottom-left", 11.5f, 48.5f, false},
  };
  for (float scale : k_scales) {
    // The radius travels in the border part of the quad, so it is given even though this border is
    // transparent and has no width.
    const Image image = render_offscreen({60, 60}, scale, [&](Renderer& r) {
      r.fill_quad({{10, 10, 40, 40}, {k_transparent, 0, radius}, {}, false}, k_red);
    });
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.corner) + " at scale " + std::to_string(scale));
      // The sampled pixel may be partly covered, so half alpha decides whether it counts as
      // filled.
      EXPECT_EQ(at(image, scale, c.x, c.y).a > 0.5f, c.filled);
    }
    SCOPED_TRACE(scale);
    expect_color(at(image, scale, 30, 30), k_red);
    // Along the top edge away from the corners the quad is solid.
    EXPECT_GT(at(image, scale, 30, 10.7f).a, 0.9f);
  }
}

TEST(Renderer, BorderIsDrawnInsideTheBoundsOverTheBackground) {
  for (float scale : k_scales) {
    SCOPED_TRACE(scale);
    const Image image = render_offscreen({60, 60}, scale, [&](Renderer& r) {
      r.fill_quad({{10, 10, 40, 40}, {k_blue, 3, Radius::all(0)}, {}, false}, Color{1, 1, 1, 1});
    });
    // At scale 1.75 the quad's left edge lies at device 17.5 and the border's inner edge at 22.75.
    // The four samples on this row read pixels 16, 19, 21 and 24, which avoids the mixed pixels 17
    // and 22.
    expect_color(at(image, scale, 9.5f, 30), k_transparent);  // outside
    expect_color(at(image, scale, 11, 30), k_blue);           // in the 3 px border
    expect_color(at(image, scale, 12.5f, 30), k_blue);
    expect_color(at(image, scale, 14, 30), Color{1, 1, 1, 1});  // inside the border
    // Near the bottom right corner the point is 1.5 px inside both far edges, which shows that the
    // border also grows inward there.
    expect_color(at(image, scale, 48.5f, 48.5f), k_blue);
  }
}

TEST(Renderer, LinearGradientPassesThroughEveryStopAlongItsAngle) {
  const Color green{0, 1, 0, 1};
  struct Case {
    const char* name;
    float angle;
    bool horizontal;
  };
  // Angles are in radians: half a turn runs down the quad and a quarter turn runs to the right.
  const Case cases[] = {{"left to right", 3.14159265f / 2, true},
                        {"top to bottom", 3.14159265f, false}};
  for (float scale : k_scales) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
      // The quad is 100 long on both axes, so a sample position reads directly as a percentage
      // along the gradient.
      Gradient g(c.angle, {{0.0f, k_red}, {0.5f, green}, {1.0f, k_blue}});
      const Image image = render_offscreen({100, 100}, scale, [&](Renderer& r) {
        r.fill_quad({{0, 0, 100, 100}, {}, {}, false}, g);
      });
      const auto sample = [&](float t) {
        return c.horizontal ? at(image, scale, t, 50) : at(image, scale, 50, t);
      };
      // The ends are sampled just inside the quad, because position 100 would already be outside
      // the image. Pixel centres lie slightly off the stops, which the wider tolerance absorbs.
      expect_color(sample(0.3f), k_red, 0.04f);
      expect_color(sample(50.0f), green, 0.04f);
      expect_color(sample(99.7f), k_blue, 0.04f);
      // Between stops the colour mixes the two neighbours.
      const Color quarter = sample(25.0f);
      // A quarter of the way is halfway between the stops at 0 and 0.5, so red and green each come
      // to about one half.
      EXPECT_NEAR(quarter.r, 0.5f, 0.05f);
      EXPECT_NEAR(quarter.g, 0.5f, 0.05f);
    }
  }
}

TEST(Renderer, GradientKeepsAtMostEightStopsWithClampedOffsets) {
  Gradient g(0.0f);
  // Offsets outside the range are clamped, 1.4 to 1 and -0.2 to 0, while the NaN stop is dropped,
  // leaving two. Stops keep the order in which they were added, as the checks on index 0 and 1
  // show; they are not sorted by offset.
  g.add_stop(1.4f, k_red).add_stop(-0.2f, k_blue).add_stop(std::nanf(""), k_red);
  ASSERT_EQ(g.stop_count(), 2u);
  EXPECT_EQ(g.stop(0).offset, 1.0f);
  EXPECT_EQ(g.stop(1).offset, 0.0f);
  // Two stops are present and ten more are offered. The count ends at the limit, so surplus stops
  // are ignored without an error.
  for (int i = 0; i < 10; ++i) g.add_stop(0.5f, k_red);
  EXPECT_EQ(g.stop_count(), Gradient::k_max_stops);
}

TEST(Renderer, ShadowFadesOutOverItsBlurRadiusOutsideTheQuad) {
  for (float scale : k_scales) {
    SCOPED_TRACE(scale);
    const Image image = render_offscreen({100, 100}, scale, [&](Renderer& r) {
      // The background is empty, so whatever alpha is found comes from the shadow alone.
      r.fill_quad({{30, 30, 40, 40}, {}, Shadow{k_black, {0, 0}, 8}, false}, std::monostate{});
    });
    // Walk outward from the right edge (x = 70) on the middle row.
    const float a1 = at(image, scale, 70.5f, 50).a;
    const float a4 = at(image, scale, 74, 50).a;
    const float a8 = at(image, scale, 78, 50).a;
    const float a16 = at(image, scale, 86.5f, 50).a;
    // The samples lie about 0.5, 4, 8 and 16.5 px out with a blur of 8. Alpha has to fall steadily
    // and still be present at the blur radius itself, but be practically gone at twice that
    // distance.
    EXPECT_GT(a1, 0.3f);
    EXPECT_GT(a1, a4);
    EXPECT_GT(a4, a8);
    EXPECT_GT(a8, 0.0f);
    EXPECT_LT(a16, 0.02f);
    // An outer shadow leaves the inside of the quad alone.
    EXPECT_EQ(at(image, scale, 50, 50).a, 0.0f);
  }
}

TEST(Renderer, ShadowOffsetMovesTheSpread) {
  const Image image = render_offscreen({100, 100}, 1.0f, [&](Renderer& r) {
    // The shadow is the quad's shape moved down by 6, so it spans y 36 to 76. The sample at 74 is
    // below the quad, which ends at 70, yet still within the shifted shape; the one at 27 is 9 px
    // above the shadow's top edge and out of reach of a blur of 4.
    r.fill_quad({{30, 30, 40, 40}, {}, Shadow{k_black, {0, 6}, 4}, false}, k_red);
  });
  EXPECT_GT(at(image, 1.0f, 50, 74).a, 0.5f);   // below the quad
  EXPECT_LT(at(image, 1.0f, 50, 27).a, 0.05f);  // hardly anything above it
}

TEST(Renderer, DashesLeaveGapsAndCapsExtendTheEnds) {
  struct Case {
    const char* name;
    LineCap cap;
    std::vector<float> dash;
    // Where along the line's centre, y = 20, the pixel is read.
    float x;
    bool ink;
  };
  // The line starts at x = 10, so a 10 on, 10 off pattern paints 10 to 20, leaves 20 to 30 empty
  // and paints 30 to 40. A cap adds half the stroke width, 3 px, before the start, so x = 8 is
  // covered with round and square caps but not with a butt cap.
  const Case cases[] = {
      {"dash on", LineCap::Butt, {10, 10}, 15, true},
      {"dash off", LineCap::Butt, {10, 10}, 25, false},
      {"second dash", LineCap::Butt, {10, 10}, 35, true},
      {"butt cap ends at the point", LineCap::Butt, {}, 8, false},
      {"round cap reaches past the point", LineCap::Round, {}, 8, true},
      {"square cap reaches past the point", LineCap::Square, {}, 8, true},
  };
  for (float scale : k_scales) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
      const Image image = render_offscreen({100, 40}, scale, [&](Renderer& r) {
        // The frame starts at the image's origin, so path coordinates and sample positions are the
        // same.
        Frame frame(r, {0, 0, 100, 40});
        frame.stroke(Path::line({10, 20}, {90, 20}), Stroke::solid(k_red, 6, c.cap).dashed(c.dash));
      });
      EXPECT_EQ(at(image, scale, c.x, 20).a > 0.5f, c.ink);
    }
  }
}

TEST(Renderer, MiterJoinFillsTheCornerThatARoundJoinCuts) {
  for (float scale : k_scales) {
    for (LineJoin join : {LineJoin::Miter, LineJoin::Round}) {
      SCOPED_TRACE(scale);
      const Image image = render_offscreen({60, 60}, scale, [&](Renderer& r) {
        Frame frame(r, {0, 0, 60, 60});
        Path p;
        p.move_to({10, 30}).line_to({30, 30}).line_to({30, 50});
        frame.stroke(p, Stroke::solid(k_red, 10, LineCap::Butt, join));
      });
      // The outer corner of the join is at (35, 25).
      EXPECT_EQ(at(image, scale, 34.5f, 25.5f).a > 0.5f, join == LineJoin::Miter);
    }
  }
}

TEST(Renderer, StrokeWithGradientAndFilledCircle) {
  const Image image = render_offscreen({100, 40}, 1.0f, [&](Renderer& r) {
    Frame frame(r, {0, 0, 100, 40});
    // The gradient runs along the whole line from x = 0 to 100. The samples below lie 2 to 3
    // percent in from the ends, where the neighbouring colour is already mixed in, hence their
    // tolerance of 0.06.
    frame.stroke(Path::line({0, 20}, {100, 20}),
                 Stroke{Gradient(3.14159265f / 2, {{0, k_red}, {1, k_blue}}),
                        4,
                        LineCap::Butt,
                        LineJoin::Miter,
                        {},
                        0});
    frame.fill(Path().circle({80, 8}, 5), k_red);
  });
  expect_color(at(image, 1.0f, 2, 20), k_red, 0.06f);
  expect_color(at(image, 1.0f, 97, 20), k_blue, 0.06f);
  expect_color(at(image, 1.0f, 80, 8), k_red);
  // The circle ends at y = 13 and the stroke begins at 18, so this point lies in the gap between
  // them.
  EXPECT_EQ(at(image, 1.0f, 80, 15).a, 0.0f);
}

TEST(Renderer, LayersClipAndTranslationsMove) {
  for (float scale : k_scales) {
    SCOPED_TRACE(scale);
    const Image image = render_offscreen({100, 100}, scale, [&](Renderer& r) {
      // The clip is set before the translation, so it stays in image coordinates. The quad moves
      // to x 20 to 80, y 30 to 40, and is cut at x = 50.
      r.with_layer({0, 0, 50, 100}, [&] {
        r.with_translation({20, 30}, [&] { r.fill_quad({{0, 0, 60, 10}, {}, {}, false}, k_red); });
      });
    });
    expect_color(at(image, scale, 25, 35), k_red);
    // This point is inside the moved quad but past the clip, so only clipping can empty it.
    EXPECT_EQ(at(image, scale, 55, 35).a, 0.0f);  // clipped
    EXPECT_EQ(at(image, scale, 10, 5).a, 0.0f);   // moved away from the origin
  }
}

TEST(Renderer, CacheKeepsGeometryUntilClearedOrResized) {
  Cache cache;
  // Counts how often the cache really runs the drawing callback, which is the only way to tell a
  // replay from a redraw here, since the pixels would be equal.
  int fills = 0;
  const auto draw = [&](Size size) {
    return render_offscreen({60, 60}, 1.75f, [&](Renderer& r) {
      // The cache lives outside this lambda and so outlasts each offscreen image; geometry
      // recorded while drawing one image is replayed into the next.
      r.draw_geometry(cache.draw(r, size,
                                 [&](Frame& f) {
                                   ++fills;
                                   f.fill(Path().circle(f.center(), 10), k_red);
                                 }),
                      {10, 10});
    });
  };
  const Image first = draw({40, 40});
  draw({40, 40});
  EXPECT_EQ(fills, 1);
  // The circle's centre (20, 20) in the 40 x 40 geometry lands at (30, 30) once placed at (10,
  // 10).
  expect_color(at(first, 1.75f, 30, 30), k_red);
  EXPECT_EQ(at(first, 1.75f, 12, 12).a, 0.0f);
  // A different size cannot reuse the recorded geometry, because the callback lays itself out from
  // the frame's size, here through its centre.
  draw({30, 30});
  EXPECT_EQ(fills, 2);
  // The size stays the same from here on, so the third fill is due to clearing alone.
  cache.clear();
  draw({30, 30});
  EXPECT_EQ(fills, 3);
}

// Geometry that is replayed at a fraction of a device pixel would blur at its edges. The square
// must therefore keep its exact size with hard edges, and only its position may be rounded.
TEST(Renderer, CachedGeometryLandsOnWholeDevicePixelsAtAnyPosition) {
  struct Case {
    float scale;
    Point position;
  };
  // Logical positions whose device position is fractional, and one that is whole.
  const Case cases[] = {
      {1.0f, {10.5f, 10.25f}}, {1.75f, {3, 3}}, {1.75f, {5.5f, 2.2f}}, {1.75f, {4, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "scale " << c.scale << " at " << c.position.x << ", " << c.position.y);
    Cache cache;
    // 8 logical pixels are whole device pixels at both scales (8 and 14).
    const Image image = render_offscreen({30, 30}, c.scale, [&](Renderer& r) {
      r.draw_geometry(cache.draw(r, {8, 8},
                                 [](Frame& f) {
                                   f.fill_rectangle({0, 0, 8, 8}, k_red);
                                 }),
                      c.position);
    });
    // Soft pixels are partly covered and solid ones fully covered. A square off the grid would
    // show soft pixels along its edges, and one that was stretched or shrunk to fit would miss the
    // solid count of 8 * 8 = 64 or 14 * 14 = 196.
    int soft = 0, solid = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const float a = image.pixel(x, y).a;
        soft += a > 0.0f && a < 1.0f;
        solid += a == 1.0f;
      }
    }
    EXPECT_EQ(soft, 0);
    const int side = static_cast<int>(8 * c.scale);
    EXPECT_EQ(solid, side * side);
    // The replayed square sits within half a device pixel of where it was asked for.
    const int left = static_cast<int>(std::lround(c.position.x * c.scale));
    // Halves round away from zero: 10.5 at scale 1.0 goes to 11, while 10.25 goes to 10. At 1.75,
    // 5.5 is device 9.625 and goes to 10, and 2.2 is 3.85 and goes to 4.
    const int top = static_cast<int>(std::lround(c.position.y * c.scale));
    EXPECT_EQ(image.pixel(left, top).a, 1.0f);
    // The neighbours to the left and above must be empty, which together with the solid corner
    // pins the square to exactly this pixel.
    EXPECT_EQ(image.pixel(left - 1, top).a, 0.0f);
    EXPECT_EQ(image.pixel(left, top - 1).a, 0.0f);
  }
}

// File sizes of the pinned font packages (geist 1.10.0, @phosphor-icons/web 2.1.2).
TEST(Renderer, PrimitivesWithNumbersThatAreNotFiniteAreSkipped) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  Cache cache;
  struct Case {
    const char* primitive;
    // A std::function rather than a plain function pointer, since the cached geometry case
    // captures the cache.
    std::function<void(Renderer&)> draw;
    float max_ink = 0.01f;  // what the left half may hold afterwards
  };
  // Each draws something broken inside the left half; nothing of it may show, and the
  // blue quad drawn afterwards in the right half must.
  const Case cases[] = {
      {"quad at NaN",
       [](Renderer& r) {
         r.fill_quad({{nan, 5, 10, 10}, {}, {}, false}, k_red);
       }},
      {"infinite quad",
       [](Renderer& r) {
         r.fill_quad({{5, 5, inf, 10}, {}, {}, false}, k_red);
       }},
      {"shadow blur NaN",
       [](Renderer& r) {
         r.fill_quad({{5, 5, 10, 10}, {}, {k_red, {0, 0}, nan}, false}, {});
       }},
      {"gradient angle NaN",
       [](Renderer& r) {
         r.fill_quad({{5, 5, 10, 10}, {}, {}, false}, Gradient(nan, {{0, k_red}, {1, k_red}}));
       }},
      {"text at NaN",
       [](Renderer& r) {
         Text t;
         t.content = "Hg";
         r.fill_text(t, {nan, 5}, k_red, {0, 0, 20, 20});
       }},
      {"translation NaN",
       [](Renderer& r) {
         // Besides skipping the quad, the renderer has to restore its transform after the bad
         // translation, or the blue quad drawn next would be lost or misplaced.
         r.with_translation({nan, 0}, [&] { r.fill_quad({{5, 5, nan, 1}, {}, {}, false}, k_red); });
       }},
      {"layer clip NaN",
       [](Renderer& r) {
         // The body draws nothing; what matters is that the broken clip does not outlive the layer
         // and swallow the blue quad.
         r.with_layer({nan, 0, 1, 1}, [] {});
       }},
      {"geometry at NaN",
       [&](Renderer& r) {
         // The geometry itself is recorded with good numbers, so only its placement is broken.
         const Geometry& g = cache.draw(r, {10, 10}, [](Frame& f) {
           f.fill_rectangle({0, 0, 10, 10}, k_red);
         });
         r.draw_geometry(g, {nan, nan});
       }},
      {"frame at infinity",
       [](Renderer& r) {
         Frame f(r, {inf, 0, 10, 10});
         f.fill_rectangle({0, 0, 10, 10}, k_red);
       }},
      {"frame translated by NaN",
       [](Renderer& r) {
         Frame f(r, {0, 0, 20, 20});
         f.translate({nan, 1});
         f.clip({nan, 0, 5, 5});
         f.stroke(Path::line({5, 5}, {5, 5}), Stroke::solid(k_red, nan));
         // A bad dash pattern draws the stroke solid: about 1.4 px of ink.
         f.stroke(Path::line({5, 5}, {6, 6}), Stroke::solid(k_red, 1).dashed({nan, 1}, inf));
       },
       3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.primitive);
    const Image image = render_offscreen({40, 20}, 1.0f, [&](Renderer& r) {
      // The order matters: a cairo context that has gone into an error state ignores later
      // drawing, so a bad number that reached it would also make the blue quad vanish.
      c.draw(r);
      r.fill_quad({{25, 5, 10, 10}, {}, {}, false}, k_blue);
    });
    expect_color(at(image, 1.0f, 30, 10), k_blue);
    // The blue quad starts at x = 25, outside this area, so the ink measured comes from the broken
    // primitive alone.
    EXPECT_LT(ink(image, 1.0f, {0, 0, 20, 20}), c.max_ink);
  }
}

TEST(Renderer, PathPointsThatAreNotFiniteBreakTheLineWithoutSpoilingTheRest) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  const Image image = render_offscreen({60, 20}, 1.0f, [&](Renderer& r) {
    Frame f(r, {0, 0, 60, 20});
    // The bad third point ends the first line at x = 20. The point at 40 then starts a new line
    // instead of being joined to 20, so 5 to 20 and 40 to 55 are drawn with a gap between.
    f.stroke(Path().move_to({5, 10}).line_to({20, 10}).line_to({nan, 10}).line_to({40, 10}).line_to(
                 {55, 10}),
             Stroke::solid(k_red, 2));
  });
  expect_color(at(image, 1.0f, 12, 10), k_red);
  expect_color(at(image, 1.0f, 47, 10), k_red);
  // No line across the gap where the bad point was.
  EXPECT_LT(ink(image, 1.0f, {24, 0, 12, 20}), 0.01f);
}

TEST(Text, EachFaceIsTheEmbeddedFileOfItsFamilyAndWeight) {
  struct Case {
    const char* name;
    Font font;
    // The six sizes all differ, so a face mapped to another face's file shows up without comparing
    // glyphs. Replacing a font file means updating its number here.
    std::size_t bytes;
  };
  const Case cases[] = {
      {"Geist", Font::geist(), 126048},
      {"Geist Medium", Font::geist(Weight::Medium), 127660},
      {"Geist SemiBold", Font::geist(Weight::Semibold), 127872},
      {"Geist Mono", Font::mono(), 148516},
      {"Geist Mono Medium", Font::mono(Weight::Medium), 149328},
      {"Phosphor", Font::phosphor(), 488636},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(font_file_size(c.font), c.bytes);
  }
}

TEST(Text, EveryGeistFaceDrawsAndHeavierWeightsCarryMoreInk) {
  const Font faces[] = {Font::geist(), Font::geist(Weight::Medium), Font::geist(Weight::Semibold)};
  const Font mono[] = {Font::mono(), Font::mono(Weight::Medium)};
  for (float scale : k_scales) {
    SCOPED_TRACE(scale);
    // Draws one fixed string and returns its ink in logical pixels, so that different faces can be
    // compared at one scale.
    const auto ink_of = [&](Font f) {
      const Image image = render_offscreen({200, 40}, scale, [&](Renderer& r) {
        r.fill_text({"Hamburg 0123", {200, 40}, 20, {}, f, Alignment::Start, Alignment::Center},
                    {4, 20}, k_black, {0, 0, 200, 40});
      });
      return ink(image, scale, {0, 0, 200, 40});
    };
    // Starting from zero, the first face only has to draw something; each later one needs at least
    // 2 percent more ink than the one before.
    float previous = 0;
    for (Font f : faces) {
      const float amount = ink_of(f);
      EXPECT_GT(amount, previous * 1.02f);
      previous = amount;
    }
    EXPECT_GT(ink_of(mono[1]), ink_of(mono[0]) * 1.02f);
    // An absolute floor, because the ratio above could also be met by mere traces of ink.
    EXPECT_GT(ink_of(mono[0]), 50.0f);
  }
}

TEST(Text, MonoFaceGivesEveryCharacterTheSameAdvance) {
  const float narrow = measure_text("iiii", Font::mono(), 20, {}).width;
  const float wide = measure_text("WWWW", Font::mono(), 20, {}).width;
  EXPECT_NEAR(narrow, wide, 0.01f);
  // The proportional face serves as a control: it shows that measuring does tell narrow letters
  // from wide ones.
  EXPECT_LT(measure_text("iiii", Font::geist(), 20, {}).width,
            measure_text("WWWW", Font::geist(), 20, {}).width);
}

TEST(Text, PhosphorAndArrowGlyphsDraw) {
  struct Case {
    const char* name;
    std::string text;
    Font font;
  };
  const Case cases[] = {
      {"copy U+E1CA", "\xEE\x87\x8A", Font::phosphor()},
      {"clipboard U+E198", "\xEE\x86\x98", Font::phosphor()},
      {"arrow U+E800", "\xEE\xA0\x80", Font::icons()},
  };
  EXPECT_TRUE(font_has_glyph(Font::phosphor(), 0xE1CA));
  EXPECT_TRUE(font_has_glyph(Font::phosphor(), 0xE198));
  // The text face lacks this icon, so the lookup answers for the given font and not for a
  // fallback.
  EXPECT_FALSE(font_has_glyph(Font::geist(), 0xE1CA));
  EXPECT_TRUE(font_has_glyph(Font::icons(), k_arrow_down_glyph));
  for (float scale : k_scales) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
      const Image image = render_offscreen({40, 40}, scale, [&](Renderer& r) {
        r.fill_text({c.text, {40, 40}, 24, {}, c.font, Alignment::Center, Alignment::Center},
                    {20, 20}, k_black, {0, 0, 40, 40});
      });
      // Ink and advance are checked separately, since a glyph may take up width without drawing,
      // or draw without a usable width.
      EXPECT_GT(ink(image, scale, {0, 0, 40, 40}), 20.0f);
      EXPECT_GT(measure_text(c.text, c.font, 24, {}).width, 8.0f);
    }
  }
}

TEST(Text, AlignmentPlacesTheInkAndClipBoundsCutIt) {
  for (float scale : k_scales) {
    for (Alignment a : {Alignment::Start, Alignment::Center, Alignment::End}) {
      SCOPED_TRACE(scale);
      const Image image = render_offscreen({200, 40}, scale, [&](Renderer& r) {
        // The anchor is the middle of the image, x = 100. Start puts the text to the right of it,
        // End to the left, and Center half on each side.
        r.fill_text({"MMMM", {200, 40}, 16, {}, Font::geist(), a, Alignment::Center}, {100, 20},
                    k_black, {0, 0, 200, 40});
      });
      const float left = ink(image, scale, {0, 0, 100, 40});
      const float right = ink(image, scale, {100, 0, 100, 40});
      if (a == Alignment::Start) {
        // Up to one pixel's worth of ink may cross the anchor through antialiasing or a glyph's
        // overhang.
        EXPECT_LT(left, 1.0f);
      } else if (a == Alignment::End) {
        EXPECT_LT(right, 1.0f);
      } else {
        EXPECT_NEAR(left / (left + right), 0.5f, 0.1f);
      }
    }
    // Eight letters starting at x = 10 run well past the clip's right edge at 40. That edge is
    // device 70 at scale 1.75, a whole pixel, so the ink beyond it can be required to be exactly
    // zero.
    const Image clipped = render_offscreen({200, 40}, scale, [&](Renderer& r) {
      r.fill_text(
          {"MMMMMMMM", {200, 40}, 16, {}, Font::geist(), Alignment::Start, Alignment::Center},
          {10, 20}, k_black, {0, 0, 40, 40});
    });
    EXPECT_GT(ink(clipped, scale, {0, 0, 40, 40}), 10.0f);
    EXPECT_EQ(ink(clipped, scale, {40, 0, 160, 40}), 0.0f);
  }
}

TEST(Text, MeasurementScalesWithSizeAndCountsLines) {
  const Size one = measure_text("Preset", Font::geist(), 12, LineHeight::relative_to_size(1.3f));
  const Size two = measure_text("Preset", Font::geist(), 24, LineHeight::relative_to_size(1.3f));
  EXPECT_NEAR(two.width, 2 * one.width, 0.05f);
  // A relative line height is multiplied by the font size: 12 * 1.3 = 15.6 for one line.
  EXPECT_NEAR(one.height, 12 * 1.3f, 1e-4f);
  const Size lines =
      measure_text("Bass 16'\nFlute 8'", Font::geist(), 10, LineHeight::absolute(14));
  // An absolute line height ignores the font size of 10, so the two lines give 2 * 14 = 28.
  EXPECT_NEAR(lines.height, 28.0f, 1e-4f);
  EXPECT_GT(measure_text("\xE2\x80\x94\xE2\x80\xB9", Font::mono(), 12, {}).width,
            0.0f);  // fallback glyphs
}

}  // namespace
}  // namespace guikit
