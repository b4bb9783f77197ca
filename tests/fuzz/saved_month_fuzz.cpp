// Fuzzes save_month_cmd through the real dispatcher with arbitrary text as its `saved` argument:
// exactly one reply per call, every refusal has a text, and a month that saves is read back by
// load_state with the same stored form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/app_store.hpp"
#include "app/command_bridge.hpp"
#include "repo/json_value.hpp"
#include "repo/saved_months.hpp"
#include "store/schema.hpp"

namespace {

// Builds one in-memory database, runs the migrations on it and inserts one person row and one
// shift row. Any failure in this set-up aborts, because every later check would be meaningless
// without a store.
std::shared_ptr<dv::AppStore> make_store() {
  dv::Result<dv::Connection> db = dv::open_connection(":memory:", dv::kReadWriteFlags);
  if (!db || !dv::run_migrations(db->get())) std::abort();
  if (!dv::exec(db->get(),
                "INSERT INTO person (id, badge, employment) VALUES (1, '1', 'full');"
                "INSERT INTO shift (id, code, print_order) VALUES (1, 'A', 1);")) {
    std::abort();
  }
  return std::make_shared<dv::AppStore>("/nonexistent-fuzz-data", std::move(*db), std::nullopt, false);
}

// The reply count is read as soon as invoke returns. The callback must therefore have run exactly
// once by then, and a refused command name, a missing reply or a second reply all abort.
dv::Reply call(const std::shared_ptr<dv::AppStore>& store, std::string_view command, std::string_view args) {
  int replies = 0;
  dv::Reply reply{false, ""};
  // Static, so the pool and the dispatcher are built once per process and shared by every input.
  static dv::WorkerPool pool(1);
  static dv::CommandDispatcher commands(pool);
  if (!commands.invoke(store, command, args, [&](dv::Reply r) {
        ++replies;
        reply = std::move(r);
      })) {
    std::abort();
  }
  if (replies != 1) std::abort();
  return reply;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One store serves all inputs, so months saved by earlier inputs remain. The check below looks
  // up only this input's month.
  static const std::shared_ptr<dv::AppStore> store = make_store();
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The raw input is spliced in as the value of "saved". Input that is not JSON makes the whole
  // argument object malformed, and it must then be refused with a text.
  const dv::Reply saved = call(store, "save_month_cmd", "{\"saved\":" + text + "}");
  if (!saved.ok) {
    if (saved.text.empty()) std::abort();
    return 0;
  }
  // A save that succeeded implies that the input parses and reads as a SavedMonth on its own. If
  // it does not, the fuzzer aborts.
  dv::Result<dv::JsonDocument> sent = dv::JsonDocument::parse(text);
  dv::SavedMonth month;
  if (!sent || !dv::read_value(sent->root(), month)) std::abort();
  const dv::Reply state = call(store, "load_state", "{}");
  if (!state.ok) std::abort();
  dv::Result<dv::JsonDocument> loaded = dv::JsonDocument::parse(state.text);
  if (!loaded) std::abort();
  const std::optional<dv::JsonValue> months = dv::find_member(loaded->root(), "months");
  const std::optional<dv::JsonValue> back = months ? dv::find_member(*months, month.month) : std::nullopt;
  if (!back) std::abort();
  dv::SavedMonth reread;
  // Both sides are compared through saved_month_json, so whitespace or member order in the input
  // does not matter, only the stored form.
  if (!dv::read_value(*back, reread) || dv::saved_month_json(reread) != dv::saved_month_json(month)) std::abort();
  return 0;
}
