// Exported functions of the stand-in libraries: unmangled names, visible from the shared object.
#pragma once

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
