// Writing a chosen name: the content goes into a new file that the program makes itself in the
// name's folder (exclusive create, no link followed), and that file is renamed onto the name once
// it is complete and synced. The name then holds exactly the file written, a write that fails
// leaves whatever stood there, and a link at the name is replaced, never followed. A new name (a
// dated copy) is given the same way, without ever taking the place of anything standing there.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/file_descriptor.hpp"
#include "base/result.hpp"

namespace dv {

class ReplacementFile {
 public:
  // A new, empty file in `folder` under a name of its own, with `mode` less the umask. The folder
  // is opened once; every later step acts through that descriptor.
  static Result<ReplacementFile> create_in(const std::filesystem::path& folder, mode_t mode);

  ReplacementFile(ReplacementFile&& other) noexcept = default;
  ReplacementFile& operator=(ReplacementFile&&) = delete;
  // Removes the new file unless it has replaced the name.
  ~ReplacementFile();

  // The new file's descriptor, to share with a writer that may outlive this object: while any
  // share is open, descriptor_path() leads to this file.
  std::shared_ptr<const FileDescriptor> descriptor() const;
  // A path that leads to exactly the new file while its descriptor is open (the process's own
  // link to the descriptor), whatever is done to the names in the folder meanwhile.
  std::string descriptor_path() const;

  // Syncs the new file, renames it onto `name` in the folder (replacing whatever stands there, a
  // link included) and syncs the folder. Refuses, the name untouched, when the new file's own name
  // no longer leads to it, or the file has been removed.
  Status replace(const std::string& name);
  // The same for a name that nothing may stand at: refused, with `error_number` EEXIST, when
  // anything does (a link included), and that stays as it was.
  Status place_as_new(const std::string& name, int& error_number);

  // Removes the new file unless it has replaced the name; it can replace the name no more. Safe
  // from any thread, also while replace() runs, and after this object has gone.
  std::function<void()> remover() const;

 private:
  struct Place;
  explicit ReplacementFile(std::shared_ptr<Place> place);
  Status give_name(const std::string& name, bool replace_existing, int& error_number);

  std::shared_ptr<Place> place_;
};

}  // namespace dv
