#include "plugkit/state.hpp"

#include "plugkit/formatters.hpp"
#include "plugkit/log.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plugkit {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view k_log_target = "plugkit::state";

// The deepest nesting of objects and arrays the state uses: the state, "params" and one
// parameter's {kind: value}.
constexpr std::size_t k_max_depth = 3;

// Takes a tree apart from its leaves up without asking for memory. The library's own teardown of
// an array or object first moves the members into a list of its own, as long as the container:
// when memory is what ran out, that allocation throws inside a destructor and ends the process.
// A container emptied first is freed with nothing to move. The builder nests no deeper than
// k_max_depth, so neither does this.
void take_apart(Json& value) noexcept {
  if (value.is_array()) {
    Json::array_t& elements = value.get_ref<Json::array_t&>();
    for (Json& element : elements) take_apart(element);
    elements.clear();
  } else if (value.is_object()) {
    Json::object_t& members = value.get_ref<Json::object_t&>();
    for (auto& member : members) take_apart(member.second);
    members.clear();
  }
}

// Builds the tree as the library's own parser does (the last of two equal keys wins, in the
// place of the first), with two limits that keep a damaged state's cost in proportion to its
// text: it stops at the first object or array nested deeper than the state uses, and it finds a
// repeated key through an index instead of walking the members before it, so an object of n
// members costs n log n, not n squared.
class StateTreeBuilder final : public Json::json_sax_t {
 public:
  StateTreeBuilder() { open_.reserve(k_max_depth); }
  // The tree, whole or half built when the read failed, goes without asking for memory.
  ~StateTreeBuilder() override {
    for (OpenContainer& container : open_) {
      for (auto& member : container.members) take_apart(member.second);
    }
    take_apart(root_);
  }
  StateTreeBuilder(const StateTreeBuilder&) = delete;
  StateTreeBuilder& operator=(const StateTreeBuilder&) = delete;

  bool too_deep() const { return too_deep_; }
  // The tree, once the whole text has been read.
  Json& tree() { return root_; }

  bool null() override { return add(nullptr); }
  bool boolean(bool value) override { return add(value); }
  bool number_integer(number_integer_t value) override { return add(value); }
  bool number_unsigned(number_unsigned_t value) override { return add(value); }
  bool number_float(number_float_t value, const string_t&) override { return add(value); }
  bool string(string_t& value) override { return add(std::move(value)); }
  bool binary(binary_t& value) override { return add(Json::binary(std::move(value))); }
  bool key(string_t& key) override {
    OpenContainer& object = open_.back();
    const auto [found, added] = object.index.try_emplace(key, object.members.size());
    if (added) object.members.emplace_back(std::move(key), nullptr);
    member_ = &object.members[found->second].second;
    return true;
  }
  bool start_object(std::size_t) override { return enter(Json::object()); }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(Json::array()); }
  bool end_array() override { return leave(); }
  bool parse_error(std::size_t, const std::string&, const Json::exception&) override {
    return false;
  }

 private:
  // An object's members while it is open. The object's own list keeps its keys const, so each
  // time it grew it would copy every member before, values and all: a large value early in the
  // object would be copied again and again. This list moves its members as it grows, and hands
  // them to the object, sized once, when the object closes.
  using OpenMembers = std::vector<std::pair<std::string, Json>>;

  struct OpenContainer {
    Json* value = nullptr;
    // Objects only: the members read so far, and each key's position among them.
    OpenMembers members;
    std::map<std::string, std::size_t, std::less<>> index;
  };

  // Where the next value goes: the root, the end of the open array or the member just named.
  Json& next_place() {
    if (open_.empty()) return root_;
    Json& container = *open_.back().value;
    if (!container.is_array()) {
      take_apart(*member_);  // the value of an earlier equal key
      return *member_;
    }
    container.get_ref<Json::array_t&>().emplace_back();
    return container.back();
  }
  bool add(Json value) {
    next_place() = std::move(value);
    return true;
  }
  bool enter(Json container) {
    if (open_.size() == k_max_depth) {
      too_deep_ = true;
      return false;
    }
    Json& place = next_place();
    place = std::move(container);
    open_.push_back({&place, {}, {}});
    return true;
  }
  bool leave() {
    OpenContainer& closing = open_.back();
    if (closing.value->is_object()) {
      Json::object_t::Container& members = closing.value->get_ref<Json::object_t&>();
      members.reserve(closing.members.size());
      for (auto& [key, value] : closing.members)
        members.emplace_back(std::move(key), std::move(value));
    }
    open_.pop_back();
    return true;
  }

  Json root_;
  // Never more than k_max_depth, reserved at construction; an open container's place does not
  // move while it is open, since its parent takes no new member or element until it closes.
  std::vector<OpenContainer> open_;
  Json* member_ = nullptr;
  bool too_deep_ = false;
};

// The float as the shortest decimal that reads back to it, so 0.3f is stored as 0.3.
Json float_json(float value) {
  if (!std::isfinite(value)) return nullptr;
  const std::string text = format_shortest(value);
  double number = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number;
}

Json param_json(const ParamRef& ref) {
  Json value = Json::object();
  switch (ref.kind()) {
    case ParamKind::float_param:
      value["f32"] = float_json(ref.as_float()->unmodulated_value());
      break;
    case ParamKind::int_param:
      value["i32"] = ref.as_int()->unmodulated_value();
      break;
    case ParamKind::bool_param:
      value["bool"] = ref.as_bool()->unmodulated_value();
      break;
    case ParamKind::enum_param: {
      const EnumParam& e = *ref.as_enum();
      value["string"] = e.variant_id(e.unmodulated_index());
      break;
    }
  }
  return value;
}

// A value to apply to one parameter, checked before anything is written.
struct PendingValue {
  ParamRef param;
  float plain = 0.0f;
  int index = 0;
  bool flag = false;
};

// The stored value for `ref`, or the reason it cannot be used.
Result<PendingValue> stored_value(const ParamRef& ref, const Json& stored) {
  if (!stored.is_object() || stored.size() != 1) {
    return Result<PendingValue>::failure("not an object with exactly one member");
  }
  // Keep the iterator alive: items() proxies dangle once the statement ends.
  const auto member = stored.begin();
  const std::string& kind = member.key();
  const Json& value = member.value();
  PendingValue pending{ref};
  switch (ref.kind()) {
    case ParamKind::float_param: {
      if (kind != "f32") break;
      if (!value.is_number()) return Result<PendingValue>::failure("\"f32\" is not a number");
      const double number = value.get<double>();
      pending.plain = static_cast<float>(number);
      if (!std::isfinite(pending.plain)) {
        return Result<PendingValue>::failure("\"f32\" is not a finite float");
      }
      return Result<PendingValue>::success(pending);
    }
    case ParamKind::int_param: {
      if (kind != "i32") break;
      if (!value.is_number_integer()) {
        return Result<PendingValue>::failure("\"i32\" is not an integer");
      }
      const bool in_range = value.is_number_unsigned()
                                ? value.get<std::uint64_t>() <=
                                      static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                      value.get<std::int64_t>() <= std::numeric_limits<int>::max();
      if (!in_range) return Result<PendingValue>::failure("\"i32\" is out of range");
      pending.index = static_cast<int>(value.get<std::int64_t>());
      return Result<PendingValue>::success(pending);
    }
    case ParamKind::bool_param: {
      if (kind != "bool") break;
      if (!value.is_boolean()) return Result<PendingValue>::failure("\"bool\" is not a boolean");
      pending.flag = value.get<bool>();
      return Result<PendingValue>::success(pending);
    }
    case ParamKind::enum_param: {
      if (kind != "string") break;
      if (!value.is_string()) return Result<PendingValue>::failure("\"string\" is not a text");
      const std::optional<int> index = ref.as_enum()->index_of_id(value.get<std::string>());
      if (!index) {
        return Result<PendingValue>::failure("unknown variant id \"" + value.get<std::string>() +
                                             "\"");
      }
      pending.index = *index;
      return Result<PendingValue>::success(pending);
    }
  }
  return Result<PendingValue>::failure("wrong kind \"" + kind + "\"");
}

void apply(const PendingValue& pending) noexcept {
  const ParamRef& ref = pending.param;
  switch (ref.kind()) {
    case ParamKind::float_param:
      ref.as_float()->set_value(pending.plain);
      break;
    case ParamKind::int_param:
      ref.as_int()->set_value(pending.index);
      break;
    case ParamKind::bool_param:
      ref.as_bool()->set_value(pending.flag);
      break;
    case ParamKind::enum_param:
      ref.as_enum()->set_index(pending.index);
      break;
  }
  ref->request_smoother_snap();
}

}  // namespace

std::string write_state(std::string_view version, const ParamMap& map, const Params& params) {
  std::map<std::string_view, const ParamRef*> sorted;
  for (const ParamMapEntry& entry : map) sorted.emplace(entry.id, &entry.param);
  Json stored_params = Json::object();
  for (const auto& [id, ref] : sorted) stored_params[std::string(id)] = param_json(*ref);
  Json fields = Json::object();
  for (const auto& [key, value] : params.serialize_fields()) fields[key] = value;
  Json state = Json::object();
  state["version"] = std::string(version);
  state["params"] = std::move(stored_params);
  state["fields"] = std::move(fields);
  return state.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Result<StateLoadReport> read_state(std::string_view json, const ParamMap& map, Params& params) {
  StateTreeBuilder builder;
  const bool well_formed = Json::sax_parse(json.begin(), json.end(), &builder);
  if (builder.too_deep()) {
    return Result<StateLoadReport>::failure("state nests deeper than " +
                                            std::to_string(k_max_depth) + " levels");
  }
  if (!well_formed) return Result<StateLoadReport>::failure("state is not valid JSON");
  const Json& state = builder.tree();
  if (!state.is_object()) return Result<StateLoadReport>::failure("state is not a JSON object");
  const auto stored_params = state.find("params");
  if (stored_params == state.end() || !stored_params->is_object()) {
    return Result<StateLoadReport>::failure("state has no \"params\" object");
  }
  const auto stored_fields = state.find("fields");
  if (stored_fields == state.end() || !stored_fields->is_object()) {
    return Result<StateLoadReport>::failure("state has no \"fields\" object");
  }

  std::map<std::string_view, const ParamRef*> by_id;
  for (const ParamMapEntry& entry : map) by_id.emplace(entry.id, &entry.param);

  StateLoadReport report;
  std::vector<PendingValue> pending;
  pending.reserve(map.size());
  for (auto it = stored_params->begin(); it != stored_params->end(); ++it) {
    const std::string& id = it.key();
    const Json& stored = it.value();
    const auto found = by_id.find(id);
    if (found == by_id.end()) {
      report.skipped.push_back("unknown parameter \"" + id + "\"");
      continue;
    }
    const Result<PendingValue> value = stored_value(*found->second, stored);
    if (!value) {
      report.skipped.push_back("parameter \"" + id + "\": " + value.error());
      continue;
    }
    pending.push_back(value.value());
  }

  FieldMap fields;
  for (auto it = stored_fields->begin(); it != stored_fields->end(); ++it) {
    const std::string& key = it.key();
    const Json& value = it.value();
    if (value.is_string()) {
      fields.emplace(key, value.get<std::string>());
    } else {
      report.skipped.push_back("field \"" + key + "\" is not a text");
    }
  }

  for (const PendingValue& value : pending) apply(value);
  report.applied = pending.size();
  params.deserialize_fields(fields);
  for (const std::string& line : report.skipped) log(LogLevel::debug, k_log_target, line);
  return Result<StateLoadReport>::success(std::move(report));
}

}  // namespace plugkit
