// Fuzzes the dataset reader with arbitrary text: no crash, no sanitizer report, and whatever
// reads must write out as text that reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "repo/json_value.hpp"
#include "repo/record_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)dv::compact_json_text(text);
  auto dataset = dv::read_dataset_text(text);
  if (!dataset.ok()) {
    if (dataset.error().empty()) std::abort();  // every refusal has a text
    return 0;
  }
  const std::string written = dv::write_dataset(*dataset);
  auto again = dv::read_dataset_text(written);
  if (!again.ok() || dv::write_dataset(*again) != written) std::abort();
  return 0;
}
