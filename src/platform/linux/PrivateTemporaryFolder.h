#pragma once
// The user's private temporary folder, in place of "%Windir%\temp": the updater's
// file and the downloads go there. "$TMPDIR/lexoradict-<uid>" ($TMPDIR when it is
// an absolute path, else /tmp), created with mode 0700 when missing. An existing
// one is used only when it is a real folder (no link), owned by the user and closed
// to everyone else; otherwise there is no private folder and nothing is written.

#include "service/UpdaterHandOff.h"
#include "settings/Registry.h"

#include <optional>
#include <string>

namespace lexora {

std::optional<std::string> PrivateTemporaryFolder(const EnvironmentLookup& environment);

// Where ExtractUpdater writes. "In use" on Linux: a running updater holds a shared
// lock on its own file (HoldOwnProgramFileLock), which the extraction tests for;
// an updater that still runs is never replaced under it, as on Windows.
class LinuxUpdaterFileStore final : public UpdaterFileStore {
public:
    explicit LinuxUpdaterFileStore(EnvironmentLookup environment) : environment_(std::move(environment)) {}

    std::optional<std::string> PrivateTemporaryFolder() override;
    bool IsInUse(const std::string& path) override;
    bool WriteExecutable(const std::string& path, std::string_view bytes) override;

private:
    EnvironmentLookup environment_;
};

// Called once by the updater at start: takes the shared lock on its own
// executable file for the rest of its life (the descriptor stays open, close-on-exec).
bool HoldOwnProgramFileLock();

}  // namespace lexora
