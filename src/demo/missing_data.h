// A line on standard error for a data file the demo runs without (the
// model, the light path, the font, the data views' shaders): the user
// learns why the castle, the light's motion, the menus or a view are
// missing.
#pragma once

// Names the file as it was looked for (from the working folder) and the
// cause: `given` where the caller knows it, else the system's reason when
// it cannot be opened, damage otherwise; then what the demo does without it.
void reportMissingData(const char* path, const char* withoutIt, const char* given = nullptr);

// The same, said only the first time for that path in the run: for files
// loaded again with each new window.
void reportMissingDataOnce(const char* path, const char* withoutIt, const char* cause = nullptr);
