// Export decoration of the engine class: the server module exports CPropertyCalculator
// whole so that other modules of the host can call its property methods.
#pragma once

#if defined(_WIN32)
#if defined(ORTAVANE_ENGINE_EXPORTS)
#define ORTAVANE_ENGINE_API __declspec(dllexport)
#else
#define ORTAVANE_ENGINE_API
#endif
#else
#define ORTAVANE_ENGINE_API __attribute__((visibility("default")))
#endif
