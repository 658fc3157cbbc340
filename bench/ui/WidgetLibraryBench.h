#pragma once

// The widget library's rows of the benchmark, in a window of their own.
void RunWidgetLibraryRows();
