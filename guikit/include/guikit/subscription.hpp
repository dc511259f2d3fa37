// Subscriptions: event filters that see every event with its capture status and may
// turn it into a message; batched and mapped. Re-evaluated after every update. UI thread.
#pragma once

#include <any>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include "guikit/event.hpp"

namespace guikit {

using EventFilter = std::function<std::optional<std::any>(const Event&, EventStatus)>;

template <class M>
class Subscription {
 public:
  static Subscription none() { return {}; }
  // f: (const Event&, EventStatus) -> std::optional<M>.
  template <class F>
  static Subscription listen_with(F f) {
    Subscription s;
    s.filters_.push_back(
        [f = std::move(f)](const Event& e, EventStatus st) -> std::optional<std::any> {
          std::optional<M> m = f(e, st);
          if (!m) return std::nullopt;
          return std::any(std::move(*m));
        });
    return s;
  }
  static Subscription batch(std::vector<Subscription> subs) {
    Subscription s;
    for (Subscription& each : subs)
      for (EventFilter& f : each.filters_) s.filters_.push_back(std::move(f));
    return s;
  }
  template <class F>
  auto map(F f) && -> Subscription<std::invoke_result_t<F, M>> {
    Subscription<std::invoke_result_t<F, M>> out;
    for (EventFilter& inner : filters_) {
      out.filters().push_back(
          [inner = std::move(inner), f](const Event& e, EventStatus st) -> std::optional<std::any> {
            std::optional<std::any> m = inner(e, st);
            if (!m) return std::nullopt;
            return std::any(f(std::any_cast<M&&>(std::move(*m))));
          });
    }
    return out;
  }
  std::vector<EventFilter>& filters() { return filters_; }

 private:
  std::vector<EventFilter> filters_;
};

}  // namespace guikit
