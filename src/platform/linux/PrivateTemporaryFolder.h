#pragma once
// The user's private temporary folder, in place of "%Windir%\temp": the updater's
// file and the downloads go there. "$XDG_RUNTIME_DIR/lexoradict" when the runtime
// folder is an absolute path to a real folder (no link) of the user's own, closed to
// everyone else, and so is "lexoradict" in it (created with mode 0700 when missing).
// Otherwise a fresh folder of a random name, "lexoradict-XXXXXX" in $TMPDIR (when
// an absolute path, else /tmp), made by mkdtemp at each call: a name in a shared
// folder that others can guess, they could take first and so block every update.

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
