#ifndef RITORNEL_EXPORT_H
#define RITORNEL_EXPORT_H

// Marks the setup function Pd looks up when it loads a library: the one
// symbol each of our binaries exports (on Linux everything else is hidden by
// -fvisibility=hidden and a version script; on Windows a DLL that marks any
// symbol for export exports only those).
#ifdef _WIN32
#define RITORNEL_EXPORT __declspec(dllexport)
#else
#define RITORNEL_EXPORT __attribute__((visibility("default")))
#endif

#endif
