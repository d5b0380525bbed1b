// A line on standard error for a data file the demo runs without (the
// model, the light path, the font): the user learns why the castle, the
// light's motion or the menus are missing.
#pragma once

// Names the file as it was looked for (from the working folder) and the
// cause: the system's reason when it cannot be opened, damage otherwise;
// then what the demo does without it.
void reportMissingData(const char* path, const char* withoutIt);
