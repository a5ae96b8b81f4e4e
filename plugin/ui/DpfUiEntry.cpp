// DPF's window entry points for the format this target is built as, from
// DPF's own sources.
#include <DistrhoUIMain.cpp>
