#pragma once
// Settings on Linux: one text file per hive in the user's config folder
// ("HKEY_CURRENT_USER.reg", "HKEY_LOCAL_MACHINE.reg"; format in RegFileFormat.h).
//
// The main program and the updater may write at the same time. Every change is a
// read-modify-write of the whole file under an exclusive lock on a separate lock
// file, re-reading the file under the lock, so no process loses another's write.
// The new file is written to a temporary file in the same folder, synced and
// renamed over the old one: a crash leaves the old file or the new one, never a
// mix. Reads take no lock; a rename is atomic.
//
// A file that does not parse reads as empty (every read gives the caller's
// default). The next write moves it aside to "<hive>.reg.bad-<UTC time>" (never
// over an earlier copy) and starts a fresh file. No operation throws.

#include "settings/RegistryBackend.h"

#include <string>

namespace lexora {

class FileRegistryBackend final : public RegistryBackend {
public:
    // `folder` holds the hive files; it is created (mode 0700) on the first write.
    explicit FileRegistryBackend(std::string folder);

    RegistryQuery QueryValue(RootKey root, std::string_view key, std::string_view name,
                             std::size_t bufferSize) override;
    bool SetValue(RootKey root, std::string_view key, std::string_view name, std::uint32_t type,
                  std::span<const std::uint8_t> data) override;
    bool DeleteValue(RootKey root, std::string_view key, std::string_view name) override;

    // The file of a hive, e.g. <folder>/HKEY_CURRENT_USER.reg; empty for an unknown root.
    std::string HivePath(RootKey root) const;

private:
    std::string folder_;
};

}  // namespace lexora
