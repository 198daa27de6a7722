// Module-wide bookkeeping of the variable library: the count of live objects (variables,
// collections and class factories) and of server locks, which together decide whether the
// host may unload the module. Objects of one apartment share plain reference counts, but
// objects of different apartments may be created and freed on different threads, so the
// module-wide counts are atomic.
#pragma once

namespace telvar {

/// Counts a newly constructed object of this module.
void noteObjectCreated() noexcept;

/// Uncounts an object of this module when it is destroyed.
void noteObjectDestroyed() noexcept;

}  // namespace telvar
