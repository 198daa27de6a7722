// The computations of the correlation families, referenced by the catalogue rows.
#pragma once

#include "correlations/correlation_class.h"

namespace families {

/// Blends the row's tag over the whole stream on the row's basis, FEED only; option 0 is
/// the composition threshold.
HRESULT compositionBlend(const CorrelationClass& cls, CorrelationRun& run);
/// 2 x aromatics + naphthenes (volume blends of the assay group tags), FEED only.
HRESULT aromaticsTwiceNaphthenes(const CorrelationClass& cls, CorrelationRun& run);
/// aromatics + naphthenes (volume blends of the assay group tags), FEED only.
HRESULT aromaticsNaphthenes(const CorrelationClass& cls, CorrelationRun& run);

HRESULT apiGravity(const CorrelationClass& cls, CorrelationRun& run);
HRESULT specificGravity(const CorrelationClass& cls, CorrelationRun& run);
HRESULT density(const CorrelationClass& cls, CorrelationRun& run);
HRESULT massDensity(const CorrelationClass& cls, CorrelationRun& run);
HRESULT molecularWeight(const CorrelationClass& cls, CorrelationRun& run);

}  // namespace families
