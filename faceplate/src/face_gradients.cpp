/*
 * Supplies the shared face gradients and the small shadow: raised runs from FIELD_BG down to
 * FACE_LOW, sunk is the same pair reversed, and lift moves both ends towards white, with 0 leaving
 * them unchanged.
 */
#include "faceplate/face_gradients.hpp"

#include "faceplate/color_mix.hpp"
#include "faceplate/theme.hpp"

namespace faceplate {

guikit::Gradient raised_gradient(float lift) {
  return vertical_gradient({{0.0f, mix_color(theme::FIELD_BG, guikit::k_white, lift)},
                            {1.0f, mix_color(theme::FACE_LOW, guikit::k_white, lift)}});
}

guikit::Gradient sunk_gradient(float lift) {
  return vertical_gradient({{0.0f, mix_color(theme::FACE_LOW, guikit::k_white, lift)},
                            {1.0f, mix_color(theme::FIELD_BG, guikit::k_white, lift)}});
}

guikit::Shadow drop_shadow() {
  return {guikit::k_black.with_alpha(0.45f), {0.0f, 1.0f}, 2.0f};
}

}  // namespace faceplate
