// A small scripted application for the runtime and widget tests: its view and update
// hooks are set per test; it logs every message and keeps two text fields.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "guikit/runtime.hpp"

namespace guikit::testing {

struct Msg {
  Msg(std::string w, std::string t = {}, int i = 0)
      : what(std::move(w)), text(std::move(t)), index(i) {}
  std::string what;
  std::string text;
  int index = 0;
};

class Demo final : public Program<Msg> {
 public:
  Task<Msg> update(Msg m) override {
    log.push_back(m);
    if (m.what == "first") first = m.text;
    if (m.what == "second") second = m.text;
    return on_update ? on_update(*this, m) : Task<Msg>::none();
  }
  Element<Msg> view(Size window) override {
    ++views;
    last_size = window;
    return build(*this, window);
  }
  Subscription<Msg> subscription() override {
    return subscribe ? subscribe(*this) : Subscription<Msg>::none();
  }
  bool view_is_current() override { return current && current(*this); }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Msg& m : log) out.push_back(m.what);
    return out;
  }

  std::function<Element<Msg>(Demo&, Size)> build;
  std::function<Task<Msg>(Demo&, const Msg&)> on_update;
  std::function<Subscription<Msg>(Demo&)> subscribe;
  // Unset: the view is always built anew after updates.
  std::function<bool(Demo&)> current;
  std::vector<Msg> log;
  std::string first, second;
  int views = 0;
  Size last_size;
  bool flag = false;
};

}  // namespace guikit::testing
