#include "tools/velmora/new_file.h"

#include "tools/velmora/report.h"

namespace velmora::cli {

int ExistsError(const std::string& name) {
  return Fail(name + " exists; use --force to replace it");
}

int WriteNewFile(const std::string& name, unsigned mode, const char* bytes, std::size_t size,
                 bool force) {
  PendingOutput pending;
  platform::SystemError error = 0;
  if (!platform::CreatePendingFile(name.c_str(), mode, pending.file, error) ||
      !platform::CompletePendingFile(pending.file, bytes, size, error)) {
    return FailWithReason("cannot write " + name, error);
  }
  switch (platform::PublishPendingFile(pending.file, name.c_str(), force, error)) {
    case platform::FilePublish::published:
      return kSuccess;
    case platform::FilePublish::exists:
      return ExistsError(name);
    case platform::FilePublish::failed:
      break;
  }
  return FailWithReason("cannot write " + name, error);
}

}  // namespace velmora::cli
