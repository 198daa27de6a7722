// `ortavane curves`: the TBP, D86, D1160 and D2887 curves of a stream and its evaporated
// percentages, from the distillation correlation classes of the server module.
#pragma once

#include <ostream>

#include "tools/cli/options.h"

namespace cli {

/// Runs `curves`; returns the exit code. Throws UsageError for an unwritable plot file and
/// lets stream and manager errors through to the caller, which reports them.
int runCurves(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace cli
