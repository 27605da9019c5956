#pragma once
// Figures from inside the process for bench/desktop/run-bench.sh, switched on only
// by LEXORA_BENCH_LOG=<file>; without it StartBenchmarkProbe returns at once and
// nothing else runs. It appends one line per event, "<wall-clock ms> <event> ...":
//   ready                  the probe started (start-up code done, event loop next)
//   mapped                 the first top-level window exposed on screen
//   loaded <url>           a browser view's loadFinished
//   area <x y w h> <url>   that view's place on the screen (root coordinates)
//   painted <url>          that view's page drawn (see StartBenchmarkProbe)
//   enter                  Enter or Return pressed in any widget
//   lag <ms>               lateness of one 10 ms heartbeat (only with LEXORA_BENCH_LAG=1)
//   hidden / shown         after SIGUSR1 / SIGUSR2 hid or showed the top-level windows
// It touches nothing the program does; the signals only stand in for the tray's
// hide item and a click on the tray icon.
// The signals come through the composition (ListenForProbeRequests); where the
// platform has none (Windows) there are no "hidden" and "shown" lines.

namespace lexora {

// Call once, after the windows and browser views exist (they are found by type).
// "painted": the first frame that the view's drawing surface receives after the
// page reported its first paint following loadFinished (a double
// requestAnimationFrame in the page, so the frame holds the loaded document).
void StartBenchmarkProbe();

}  // namespace lexora
