// The definitions that the host and the page each hold in their own language agree: the
// settings of a new file and the rotation presets a new file is seeded with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "repo/record_json.hpp"
#include "store_test_support.hpp"
#include "test_support.hpp"

namespace dv {
namespace {

nlohmann::json page_engine_json(const std::string& name) {
  std::ifstream in(std::filesystem::path(DOVANTA_SOURCE_DIR) / "ui" / "src" / "engine" / name);
  const nlohmann::json value = nlohmann::json::parse(in, nullptr, false);
  EXPECT_FALSE(value.is_discarded()) << name;
  return value;
}

TEST(PageDefinitions, DefaultSettingsMatchThePage) {
  const nlohmann::json host = nlohmann::json::parse(write_dataset(Dataset{}))["settings"];
  EXPECT_EQ(host, page_engine_json("defaultSettings.json"));
}

TEST(PageDefinitions, SeededRotationsAreThePagesPresetsInOrder) {
  test::TempDir dir;
  Connection db = test::open_migrated(dir.path() / "new.sqlite");
  std::string page;
  for (const auto& preset : page_engine_json("rotationPresets.json")) {
    page += preset.at("name").get<std::string>() + "|" + std::to_string(preset.at("cycleLengthDays").get<int>()) +
            "|" + preset.at("pattern").get<std::string>() + "\n";
  }
  EXPECT_FALSE(page.empty());
  EXPECT_EQ(test::query_rows(db.get(), "SELECT name, cycle_length_days, pattern FROM rotation ORDER BY id"), page);
}

}  // namespace
}  // namespace dv
