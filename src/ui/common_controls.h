// Version 6 of the common controls (list views with check boxes in their
// headers, themed buttons). The program's own manifest does not ask for it:
// a process whose default context holds it loads the DLL before its first
// window, some tens of milliseconds under Wine, and the main window's first
// page needs none of it (owner-drawn buttons and labels). The second
// manifest of the module (ISOLATIONAWARE_MANIFEST_RESOURCE_ID) asks for it,
// and the program activates that once its window has shown.
#pragma once

namespace ui {

// From now on the calling thread makes version 6 controls, and the threads
// it starts inherit that; the DLL is loaded and its classes registered once.
// Repeated calls cost nothing. False when the module has no such manifest:
// the process's default controls are then used.
bool useCommonControls();

}  // namespace ui
