// Includes the check must find (marked FOUND) and must let pass (marked FINE).
#include "app/Program.h"             // FINE: the front end's own
#include "DesktopBackends.h"         // FINE: the composition's ports

#include <QtGlobal>                  // FINE (after a blank line)
static int pair[2]; // FINE: semicolons and brackets keep the line count
#include <sys/stat.h>                // FOUND
#include "linux/LookupSocket.h"      // FOUND
  #  include <unistd.h>              // FOUND: spaces around '#'
#include <windows.h>                 // FOUND
#include "windows/WideText.h"        // FOUND
#include <xcb/xcb.h>                 // FOUND
// #include <fcntl.h> in a comment   FINE
#include <cstdlib>                   // FINE
#include "mainwindow/linux_style.h"  // FINE: only a folder named linux counts
