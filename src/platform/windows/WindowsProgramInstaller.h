#pragma once

#include "updater/UpdaterPorts.h"

#include <string>

namespace lexora {

// Replaces the installed program so that it is never half-written or missing:
//   Prepare: the new bytes go to ".lexoradict.new-XXXXXX" beside the installed file
//            (created exclusively, never through a reparse point) and are flushed;
//   Commit:  ReplaceFileW puts the new file in place and keeps the installed one as
//            "<name>.previous". A program that runs from the installed file cannot
//            be replaced so: its file is renamed to "<name>.previous" instead (the
//            system lets a running program's file be renamed, not written or
//            deleted) and the new file moved to its name. A ".previous" of an
//            earlier update that still runs is renamed aside and left for removal
//            at the next restart. The installed file is read back; if it does not
//            hold the new bytes, the previous file is put back.
// An installed path that is a reparse point or no regular file is refused.
class WindowsProgramInstaller final : public ProgramInstaller {
public:
    ~WindowsProgramInstaller() override;

    bool Prepare(const std::string& downloadedPath, const std::string& installedPath) override;
    bool Commit() override;
    void Discard() override;

private:
    bool Install(const std::string& backup);

    std::string prepared_;
    std::string installed_;
    std::string expected_;
    bool hadPrevious_ = false;
};

// Frees the name `path` for a new file: deletes what is there, or when the system
// refuses (a running program's file) renames it to "<path>.old-XXXXXX" and asks for
// its removal at the next restart. True when nothing is left at `path`; a folder
// there is never touched.
bool ClearFileName(const std::string& path);

}  // namespace lexora
