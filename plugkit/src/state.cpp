#include "plugkit/state.hpp"

#include "plugkit/formatters.hpp"
#include "plugkit/log.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace plugkit {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view k_log_target = "plugkit::state";

// The deepest nesting of objects and arrays the state uses: the state, "params" and one
// parameter's {kind: value}.
constexpr std::size_t k_max_depth = 3;

// Walks the text without building anything and stops at the first object or array nested
// deeper than the state uses, so that a damaged state costs time and memory in proportion to
// its text, never a tree of millions of levels.
class NestingCheck final : public Json::json_sax_t {
 public:
  bool too_deep() const { return too_deep_; }

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool key(string_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return leave(); }
  bool parse_error(std::size_t, const std::string&, const Json::exception&) override {
    return false;
  }

 private:
  bool enter() {
    too_deep_ = ++depth_ > k_max_depth;
    return !too_deep_;
  }
  bool leave() {
    --depth_;
    return true;
  }

  std::size_t depth_ = 0;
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
  NestingCheck nesting;
  const bool well_formed = Json::sax_parse(json.begin(), json.end(), &nesting);
  if (nesting.too_deep()) {
    return Result<StateLoadReport>::failure("state nests deeper than " +
                                            std::to_string(k_max_depth) + " levels");
  }
  if (!well_formed) return Result<StateLoadReport>::failure("state is not valid JSON");
  const Json state = Json::parse(json.begin(), json.end(), nullptr, false);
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
