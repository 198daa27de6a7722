// A small line-chart writer that produces a standalone SVG document: axes with round-number
// ticks, grid lines, axis labels, one polyline with markers per series and a legend placed
// where it covers no data. No plotting library is involved.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli {

/// Marker drawn at each point of a series; distinct shapes keep overlapping series apart.
enum class MarkerShape { Circle, Square, Triangle, Diamond };

struct PlotPoint {
  double x = 0.0;
  double y = 0.0;
};

struct PlotSeries {
  std::string label;
  std::string colour;       ///< an SVG colour, e.g. "#0072b2"
  std::string dashPattern;  ///< stroke-dasharray; empty for a solid line
  MarkerShape marker = MarkerShape::Circle;
  double lineWidth = 2.2;  ///< pixels; a wider line stays visible under a dashed one
  std::vector<PlotPoint> points;  ///< joined in this order; non-finite points are skipped
};

/// Closed interval of an axis in data units.
struct AxisRange {
  double low = 0.0;
  double high = 1.0;
};

struct LineChart {
  std::string title;
  std::string subtitle;  ///< one line under the title; shortened with "..." when too long
  std::string xLabel;    ///< with its unit, e.g. "Distilled (%)"
  std::string yLabel;
  std::optional<AxisRange> xRange;  ///< fixed x axis; otherwise taken from the data
  /// Least extent of the y axis, centred on the data, so that nearly flat series are not
  /// magnified into slopes.
  double minimumYSpan = 0.0;
  std::vector<PlotSeries> series;
};

/// Round tick values covering [low, high]: steps of 1, 2, 2.5 or 5 times a power of ten,
/// about `targetCount` intervals, the first tick at or below `low` and the last at or above
/// `high`. An empty or inverted interval is widened around its value first.
std::vector<double> niceTicks(double low, double high, int targetCount);

/// The chart as a complete SVG document (UTF-8, with XML declaration).
std::string renderLineChartSvg(const LineChart& chart);

}  // namespace cli
