// Carries the precompiled header that the unit test programs reuse.
