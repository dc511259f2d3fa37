// The plug-in's editor until the editor application replaces it: a titled 900 x 580
// panel with a few guikit elements in a guikit window, counting the refresh ticks.
// Main (UI) thread only.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "plugkit/editor.hpp"

namespace quarvent {

class PlaceholderEditor final : public plugkit::Editor {
 public:
  static constexpr Size k_size{900, 580};

  // The refresh flag the audio thread sets after every block.
  explicit PlaceholderEditor(std::shared_ptr<std::atomic<bool>> refresh_flag);

  Size size() const override { return k_size; }
  bool set_scale_factor(double factor) override { return factor > 0.0; }
  // Fails (null) while the previous window still holds the shared handles, or when no
  // window can be opened.
  std::unique_ptr<plugkit::EditorWindow> open(
      plugkit::ParentWindow parent, std::shared_ptr<plugkit::GuiContext> context) override;

  // The handles a window takes while it is open and hands back when it closes.
  struct Slot {
    std::mutex lock;
    std::optional<std::shared_ptr<std::atomic<bool>>> refresh_flag;
  };

 private:
  std::shared_ptr<Slot> slot_;
};

}  // namespace quarvent
