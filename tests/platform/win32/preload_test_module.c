/* A library for the driver preload's test: counts the times it was read in. */
int preloadTestModuleLoads = 0;

__attribute__((constructor)) static void countLoad(void) { preloadTestModuleLoads++; }
