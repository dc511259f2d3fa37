#include "editor_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using quarvent::editor::testing::EditorFixture;

TEST(RootView, DrawsTheHeaderAndKeyboard) {
  EditorFixture f;
  guikit::testing::Harness<quarvent::editor::EditorMessage> h(*f.gui, {900, 580});
  const guikit::Image image = h.render();
  image.write_png("/tmp/shell17_root.png");
  f.shell(faceplate::shell::Browser{sigwork::browser::Toggle{0}});
  guikit::testing::Harness<quarvent::editor::EditorMessage> h2(*f.gui, {900, 580});
  h2.render().write_png("/tmp/shell17_browser.png");
}

}  // namespace
namespace {
void dump(const guikit::Node& n, int depth) {
  if (depth > 6) return;
  std::printf("%*s%.1f,%.1f %.1fx%.1f\n", depth * 2, "", n.bounds().x, n.bounds().y, n.bounds().width, n.bounds().height);
  for (const auto& c : n.children()) dump(c, depth + 1);
}
TEST(RootView, Dump) {
  EditorFixture f;
  auto e = f.gui->view({900, 580});
  guikit::Tree t = guikit::Tree::make(e.widget());
  auto node = e.widget().layout(t, guikit::Limits({0, 0}, {900, 580}));
  dump(node, 0);
}
}
