// Key bindings and the camera controls: what a key press means, camera
// motion from the held keys, and mouse look.
#pragma once

// Gives the eleven key bindings their default keys.
void setDefaultKeyBindings();
