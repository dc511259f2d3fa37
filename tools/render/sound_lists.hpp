#pragma once
// What `--preset list` and `--set list` print: one factory preset a line (id, name), and one
// parameter a line (id, name, what it takes, an example text). Main thread.

#include <string>

namespace render {

std::string preset_list();
std::string param_list();

}  // namespace render
