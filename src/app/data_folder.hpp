// The names of the data folder in Documents and of the schedule database inside it.
#pragma once

#include <string_view>

namespace dv {

inline constexpr std::string_view kDataFolderName = "Dovanta";
inline constexpr std::string_view kDatabaseFileName = "rostavo.sqlite";

}  // namespace dv
