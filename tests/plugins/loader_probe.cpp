// A library that nothing links, for the loader to load and unload.

extern "C" int KOVALoaderProbeAnswer() { return 42; }
