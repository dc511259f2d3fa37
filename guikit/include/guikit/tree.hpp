// The widget tree's retained state: one Tree per widget position, keyed by a type tag,
// kept across view rebuilds and destroyed when its widget leaves (UI thread).
#pragma once

#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace guikit {

class Widget;
class AnyElement;

// Identifies the type of a widget's state; states are kept only while the tag matches.
class TreeTag {
 public:
  TreeTag() = default;
  template <class T>
  static TreeTag of() {
    static const char k_id = 0;
    return TreeTag(&k_id);
  }
  friend bool operator==(TreeTag, TreeTag) = default;

 private:
  explicit TreeTag(const void* id) : id_(id) {}
  const void* id_ = nullptr;
};

// Owns one state value of any type; move-only, so the value's destructor runs once.
class TreeState {
 public:
  TreeState() = default;
  template <class T, class... Args>
  static TreeState make(Args&&... args) {
    TreeState s;
    s.holder_ = std::make_unique<Holder<T>>(std::forward<Args>(args)...);
    return s;
  }
  bool empty() const { return !holder_; }
  // The value; only valid for the type its tree's tag names.
  template <class T>
  T& get() {
    return static_cast<Holder<T>*>(holder_.get())->value;
  }
  template <class T>
  const T& get() const {
    return static_cast<const Holder<T>*>(holder_.get())->value;
  }

 private:
  struct Base {
    virtual ~Base() = default;
  };
  template <class T>
  struct Holder final : Base {
    template <class... Args>
    explicit Holder(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
  };
  std::unique_ptr<Base> holder_;
};

struct Tree {
  TreeTag tag;
  TreeState state;
  std::vector<Tree> children;

  // A fresh tree for a widget: its tag, initial state and children's trees.
  static Tree make(const Widget& widget);
  // Keeps this tree when the widget's tag matches (letting the widget diff it), else
  // replaces it with a fresh one.
  void diff(const Widget& widget);
  // Diffs the children position by position; surplus trees are destroyed from the
  // back, missing ones created.
  void diff_children(std::span<const AnyElement> elements);
  template <class T>
  T& get() {
    return state.get<T>();
  }
  template <class T>
  const T& get() const {
    return state.get<T>();
  }
};

}  // namespace guikit
