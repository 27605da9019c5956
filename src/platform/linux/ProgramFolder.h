#pragma once
// The program's folder: the folder of the running executable as the kernel names
// it (/proc/self/exe). The kernel resolves links, so a program started through a
// symbolic link (say ~/bin/lexoradict) counts as living in the folder of the file
// the link points to: that is where its own files (history, branding file, icon)
// and the updater's target are.

#include <string>
#include <string_view>

namespace lexora {

// The folder of `executablePath` without a trailing "/" ("/" for the root); the
// " (deleted)" the kernel adds to a replaced executable is not part of the name.
std::string FolderOfExecutable(std::string_view executablePath);

// The running executable's full path and folder; empty text when the kernel does not say.
std::string RunningExecutablePath();
std::string RunningProgramFolder();

}  // namespace lexora
