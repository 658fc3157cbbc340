#pragma once

// The interface's screens in the UI manager's frame, in a window of their
// own: the settings window and the profiling report's panel.
void RunScreenRows();
