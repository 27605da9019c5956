#pragma once
// The shell folders through the known-folder API (SHGetKnownFolderPath):
//   desktop          FOLDERID_Desktop
//   programs menu    FOLDERID_Programs
//   application data FOLDERID_RoamingAppData
//   quick launch     the application data folder followed by
//                    "\Microsoft\Internet Explorer\Quick Launch" (the folder the
//                    taskbar's pinned items live in since Windows 7)

#include "shell/Shortcut.h"

namespace lexora {

class KnownShellFolders final : public ShellFolders {
public:
    std::string GetSpecialFolderPath(SpecialFolder folder) const override;
    std::string QuickLaunchFolder() const override;
};

}  // namespace lexora
