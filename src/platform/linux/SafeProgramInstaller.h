#pragma once

#include "updater/UpdaterPorts.h"

#include <string>

namespace lexora {

// Replaces the installed program so that it is never half-written or missing:
//   Prepare: the new bytes go to ".lexoradict.new-XXXXXX" beside the installed file
//            (created exclusively, never through a link), with the installed file's
//            permissions and the owner's execute bit, and are flushed to disk;
//   Commit:  the installed file is kept as "<name>.previous" (a hard link, or a
//            copy where the file system has none), the new file is renamed over
//            the installed one (one atomic step) and read back; if it does not hold
//            the new bytes, the previous file is put back the same way.
// An installed path that is a link or no regular file is refused.
class SafeProgramInstaller final : public ProgramInstaller {
public:
    ~SafeProgramInstaller() override;

    bool Prepare(const std::string& downloadedPath, const std::string& installedPath) override;
    bool Commit() override;
    void Discard() override;

private:
    std::string prepared_;   // the new file beside the installed one
    std::string installed_;
    std::string expected_;   // the bytes the installed file must hold afterwards
    bool hadPrevious_ = false;
};

}  // namespace lexora
