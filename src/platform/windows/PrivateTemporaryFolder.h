#pragma once
// The user's private temporary folder, in place of "%Windir%\temp": the updater's
// file and the downloads go there. "<temp>\lexoradict", where <temp> is %TEMP% when
// that is an absolute path (else the system's temporary folder for the user), when
// it is a real folder (no reparse point) of the user's own whose access list lets
// nobody else in; it is created so when missing, with a protected access list that
// grants the current user alone full control. Otherwise a fresh folder of a random
// name, "lexoradict-XXXXXX" in <temp>, created the same way at each call: a name
// others can guess they could take first and so block every update.

#include "service/UpdaterHandOff.h"
#include "settings/Registry.h"

#include <optional>
#include <string>

namespace lexora {

std::optional<std::string> PrivateTemporaryFolder(const EnvironmentLookup& environment);

// Whether `folder` is a real folder owned by the current user whose access list
// allows nobody else anything (the system and the administrators aside).
bool IsOwnPrivateFolder(const std::string& folder);

// Where ExtractUpdater writes. "In use" on Windows: the system refuses to open a
// running program's file for writing (a sharing violation), as it refuses any file
// that another process holds open without sharing.
class WindowsUpdaterFileStore final : public UpdaterFileStore {
public:
    explicit WindowsUpdaterFileStore(EnvironmentLookup environment) : environment_(std::move(environment)) {}

    std::optional<std::string> PrivateTemporaryFolder() override;
    bool IsInUse(const std::string& path) override;
    // The new file inherits the folder's access list: the user's alone.
    bool WriteExecutable(const std::string& path, std::string_view bytes) override;

private:
    EnvironmentLookup environment_;
};

}  // namespace lexora
