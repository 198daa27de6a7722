// SVG line charts written by hand. The page is a fixed 900 x 600 canvas; text widths are
// estimated from the font size (no font metrics are available), generously, so that labels
// never run into each other.
#include "tools/cli/svg_plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

namespace cli {

namespace {

constexpr double kWidth = 900.0;
constexpr double kHeight = 600.0;
constexpr double kPlotLeft = 84.0;
constexpr double kPlotRight = kWidth - 28.0;
constexpr double kPlotTop = 78.0;
constexpr double kPlotBottom = kHeight - 72.0;
/// Average advance of a character of the sans-serif face, as a fraction of the font size;
/// on the wide side so that estimated boxes contain the real text.
constexpr double kCharWidthPerSize = 0.6;
constexpr double kLegendFontSize = 13.0;
constexpr double kLegendRowHeight = 20.0;
constexpr double kLegendPadding = 10.0;
constexpr double kLegendSampleWidth = 30.0;
constexpr double kLegendInset = 10.0;
/// How far drawing may reach beyond the plot area, so that markers on its edges stay whole.
constexpr double kClipMargin = 8.0;

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

/// Text for character data and attribute values: markup escaped, and the control characters
/// that XML 1.0 does not allow replaced by spaces.
std::string xmlText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        out += (static_cast<unsigned char>(c) < 0x20 && c != '\t') ? ' ' : c;
    }
  }
  return out;
}

/// Characters of UTF-8 text (code points, counting every lead byte once).
std::size_t characterCount(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

/// `text` cut to about `maxWidth` pixels at `fontSize`, ending in "..." when cut, never in
/// the middle of a UTF-8 sequence.
std::string fitText(const std::string& text, double fontSize, double maxWidth) {
  auto maxCharacters = static_cast<std::size_t>(maxWidth / (kCharWidthPerSize * fontSize));
  if (characterCount(text) <= maxCharacters || maxCharacters < 4) return text;
  std::size_t kept = 0;
  std::size_t end = 0;
  while (end < text.size()) {
    std::size_t next = end + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    if (++kept > maxCharacters - 3) break;
    end = next;
  }
  std::string cut = text.substr(0, end);
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut + "...";
}

double textWidth(const std::string& text, double fontSize) {
  return static_cast<double>(characterCount(text)) * kCharWidthPerSize * fontSize;
}

/// A tick value as text with as many decimals as the step needs ("25", "2.5", "0.25").
std::string tickLabel(double value, double step) {
  int decimals = 0;
  for (double scaled = step; decimals < 6 && std::fabs(scaled - std::round(scaled)) > 1e-6 * step;
       scaled *= 10.0)
    ++decimals;
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

/// Maps data coordinates onto the plot area.
struct Frame {
  AxisRange x;
  AxisRange y;
  double px(double value) const {
    return kPlotLeft + (value - x.low) / (x.high - x.low) * (kPlotRight - kPlotLeft);
  }
  double py(double value) const {
    return kPlotBottom - (value - y.low) / (y.high - y.low) * (kPlotBottom - kPlotTop);
  }
};

bool isFinitePoint(const PlotPoint& point) {
  return std::isfinite(point.x) && std::isfinite(point.y);
}

/// Smallest and largest finite value of one coordinate over all series; none without data.
std::optional<AxisRange> dataRange(const LineChart& chart, double PlotPoint::*coordinate) {
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const PlotSeries& series : chart.series)
    for (const PlotPoint& point : series.points)
      if (isFinitePoint(point)) {
        low = std::min(low, point.*coordinate);
        high = std::max(high, point.*coordinate);
      }
  if (low > high) return std::nullopt;
  return AxisRange{low, high};
}

std::string markerElement(MarkerShape shape, double cx, double cy, const std::string& colour) {
  std::string paint = " fill=\"" + xmlText(colour) + "\" stroke=\"white\" stroke-width=\"1\"/>";
  auto polygon = [&](std::initializer_list<std::array<double, 2>> offsets) {
    std::string points;
    for (const auto& offset : offsets)
      points += (points.empty() ? "" : " ") + number(cx + offset[0]) + "," + number(cy + offset[1]);
    return "<polygon points=\"" + points + "\"" + paint;
  };
  switch (shape) {
    case MarkerShape::Circle:
      return "<circle cx=\"" + number(cx) + "\" cy=\"" + number(cy) + "\" r=\"4\"" + paint;
    case MarkerShape::Square:
      return "<rect x=\"" + number(cx - 3.6) + "\" y=\"" + number(cy - 3.6) +
             "\" width=\"7.2\" height=\"7.2\"" + paint;
    case MarkerShape::Triangle: return polygon({{0.0, -5.0}, {4.8, 3.6}, {-4.8, 3.6}});
    case MarkerShape::Diamond: return polygon({{0.0, -5.2}, {5.2, 0.0}, {0.0, 5.2}, {-5.2, 0.0}});
  }
  return {};
}

struct Box {
  double left, top, width, height;
  bool contains(double x, double y, double margin) const {
    return x >= left - margin && x <= left + width + margin && y >= top - margin &&
           y <= top + height + margin;
  }
};

/// How much of the drawn data falls inside `box`: markers, and points sampled along each
/// line segment.
int dataInside(const Box& box, const LineChart& chart, const Frame& frame) {
  constexpr int kSamplesPerSegment = 24;
  int hits = 0;
  for (const PlotSeries& series : chart.series) {
    const PlotPoint* previous = nullptr;
    for (const PlotPoint& point : series.points) {
      if (!isFinitePoint(point)) continue;
      double x = frame.px(point.x), y = frame.py(point.y);
      if (box.contains(x, y, 6.0)) hits += kSamplesPerSegment;
      if (previous) {
        double x0 = frame.px(previous->x), y0 = frame.py(previous->y);
        for (int s = 1; s < kSamplesPerSegment; ++s) {
          double t = static_cast<double>(s) / kSamplesPerSegment;
          if (box.contains(x0 + t * (x - x0), y0 + t * (y - y0), 3.0)) ++hits;
        }
      }
      previous = &point;
    }
  }
  return hits;
}

/// The legend's box in the plot corner where it hides the least data (top left first: a
/// rising curve leaves it empty).
Box placeLegend(const LineChart& chart, const Frame& frame) {
  double labelWidth = 0.0;
  for (const PlotSeries& series : chart.series)
    labelWidth = std::max(labelWidth, textWidth(series.label, kLegendFontSize));
  double width = 2 * kLegendPadding + kLegendSampleWidth + 8.0 + labelWidth;
  double height =
      2 * kLegendPadding - 4.0 + kLegendRowHeight * static_cast<double>(chart.series.size());
  double leftX = kPlotLeft + kLegendInset, rightX = kPlotRight - kLegendInset - width;
  double topY = kPlotTop + kLegendInset, bottomY = kPlotBottom - kLegendInset - height;
  const Box candidates[] = {{leftX, topY, width, height},
                            {rightX, bottomY, width, height},
                            {rightX, topY, width, height},
                            {leftX, bottomY, width, height}};
  const Box* best = &candidates[0];
  int fewest = std::numeric_limits<int>::max();
  for (const Box& candidate : candidates) {
    int hits = dataInside(candidate, chart, frame);
    if (hits < fewest) {
      fewest = hits;
      best = &candidate;
    }
    if (hits == 0) break;
  }
  return *best;
}

}  // namespace

std::vector<double> niceTicks(double low, double high, int targetCount) {
  if (!std::isfinite(low) || !std::isfinite(high)) {
    low = 0.0;
    high = 1.0;
  }
  if (low > high) std::swap(low, high);
  if (high - low < 1e-9 * std::max(1.0, std::fabs(high))) {
    double pad = std::max(1.0, 0.05 * std::fabs(low));
    low -= pad;
    high += pad;
  }
  double raw = (high - low) / std::max(1, targetCount);
  double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  double fraction = raw / magnitude;
  double multiple = fraction <= 1.0 ? 1.0 : fraction <= 2.0 ? 2.0 : fraction <= 2.5 ? 2.5
                                                      : fraction <= 5.0 ? 5.0 : 10.0;
  double step = multiple * magnitude;
  double first = std::floor(low / step + 1e-9);
  double last = std::ceil(high / step - 1e-9);
  std::vector<double> ticks;
  for (double i = first; i <= last + 0.5; i += 1.0) {
    double tick = i * step;
    ticks.push_back(std::fabs(tick) < 1e-9 * step ? 0.0 : tick);
  }
  return ticks;
}

std::string renderLineChartSvg(const LineChart& chart) {
  std::optional<AxisRange> xData =
      chart.xRange ? chart.xRange : dataRange(chart, &PlotPoint::x);
  std::optional<AxisRange> yData = dataRange(chart, &PlotPoint::y);
  AxisRange xSpan = xData.value_or(AxisRange{0.0, 100.0});
  AxisRange ySpan = yData.value_or(AxisRange{0.0, 100.0});
  if (ySpan.high - ySpan.low < chart.minimumYSpan) {
    double middle = (ySpan.low + ySpan.high) / 2;
    ySpan = {middle - chart.minimumYSpan / 2, middle + chart.minimumYSpan / 2};
  }
  std::vector<double> xTicks = niceTicks(xSpan.low, xSpan.high, 10);
  std::vector<double> yTicks = niceTicks(ySpan.low, ySpan.high, 10);
  Frame frame{{xTicks.front(), xTicks.back()}, {yTicks.front(), yTicks.back()}};
  double xStep = xTicks.size() > 1 ? xTicks[1] - xTicks[0] : 1.0;
  double yStep = yTicks.size() > 1 ? yTicks[1] - yTicks[0] : 1.0;
  double plotWidth = kPlotRight - kPlotLeft;
  double plotHeight = kPlotBottom - kPlotTop;

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(kWidth) + "\" height=\"" +
         number(kHeight) + "\" viewBox=\"0 0 " + number(kWidth) + " " + number(kHeight) +
         "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\">\n";
  svg += "<title>" + xmlText(chart.title) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += "<defs><clipPath id=\"plot-area\"><rect x=\"" + number(kPlotLeft - kClipMargin) +
         "\" y=\"" + number(kPlotTop - kClipMargin) + "\" width=\"" +
         number(plotWidth + 2 * kClipMargin) + "\" height=\"" +
         number(plotHeight + 2 * kClipMargin) + "\"/></clipPath></defs>\n";

  svg += "<text x=\"" + number(kPlotLeft) +
         "\" y=\"34\" font-size=\"20\" font-weight=\"bold\" fill=\"#222\">" +
         xmlText(fitText(chart.title, 20.0, kPlotRight - kPlotLeft)) + "</text>\n";
  if (!chart.subtitle.empty())
    svg += "<text x=\"" + number(kPlotLeft) + "\" y=\"58\" font-size=\"13\" fill=\"#555\">" +
           xmlText(fitText(chart.subtitle, 13.0, kPlotRight - kPlotLeft)) + "</text>\n";

  // Grid and ticks.
  svg += "<g class=\"grid\" stroke=\"#e3e3e3\" stroke-width=\"1\">\n";
  for (double tick : xTicks)
    svg += "<line x1=\"" + number(frame.px(tick)) + "\" y1=\"" + number(kPlotTop) + "\" x2=\"" +
           number(frame.px(tick)) + "\" y2=\"" + number(kPlotBottom) + "\"/>\n";
  for (double tick : yTicks)
    svg += "<line x1=\"" + number(kPlotLeft) + "\" y1=\"" + number(frame.py(tick)) + "\" x2=\"" +
           number(kPlotRight) + "\" y2=\"" + number(frame.py(tick)) + "\"/>\n";
  svg += "</g>\n";
  svg += "<rect x=\"" + number(kPlotLeft) + "\" y=\"" + number(kPlotTop) + "\" width=\"" +
         number(plotWidth) + "\" height=\"" + number(plotHeight) +
         "\" fill=\"none\" stroke=\"#444\" stroke-width=\"1\"/>\n";
  svg += "<g class=\"x-axis\" font-size=\"12\" fill=\"#222\" text-anchor=\"middle\">\n";
  for (double tick : xTicks) {
    double x = frame.px(tick);
    svg += "<line x1=\"" + number(x) + "\" y1=\"" + number(kPlotBottom) + "\" x2=\"" + number(x) +
           "\" y2=\"" + number(kPlotBottom + 6) + "\" stroke=\"#444\"/>";
    svg += "<text x=\"" + number(x) + "\" y=\"" + number(kPlotBottom + 21) + "\">" +
           tickLabel(tick, xStep) + "</text>\n";
  }
  svg += "<text class=\"axis-label\" x=\"" + number(kPlotLeft + plotWidth / 2) + "\" y=\"" +
         number(kPlotBottom + 50) + "\" font-size=\"14\">" +
         xmlText(fitText(chart.xLabel, 14.0, plotWidth)) + "</text>\n</g>\n";
  svg += "<g class=\"y-axis\" font-size=\"12\" fill=\"#222\" text-anchor=\"end\">\n";
  for (double tick : yTicks) {
    double y = frame.py(tick);
    svg += "<line x1=\"" + number(kPlotLeft - 6) + "\" y1=\"" + number(y) + "\" x2=\"" +
           number(kPlotLeft) + "\" y2=\"" + number(y) + "\" stroke=\"#444\"/>";
    svg += "<text x=\"" + number(kPlotLeft - 10) + "\" y=\"" + number(y + 4) + "\">" +
           tickLabel(tick, yStep) + "</text>\n";
  }
  double yLabelX = 26.0, yLabelY = kPlotTop + plotHeight / 2;
  svg += "<text class=\"axis-label\" x=\"" + number(yLabelX) + "\" y=\"" + number(yLabelY) +
         "\" font-size=\"14\" text-anchor=\"middle\" transform=\"rotate(-90 " + number(yLabelX) +
         " " + number(yLabelY) + ")\">" + xmlText(fitText(chart.yLabel, 14.0, plotHeight)) +
         "</text>\n</g>\n";

  // Series: the line first, then its markers on top.
  for (const PlotSeries& series : chart.series) {
    std::string points;
    std::string markers;
    for (const PlotPoint& point : series.points) {
      if (!isFinitePoint(point)) continue;
      double x = frame.px(point.x), y = frame.py(point.y);
      points += (points.empty() ? "" : " ") + number(x) + "," + number(y);
      markers += markerElement(series.marker, x, y, series.colour) + "\n";
    }
    svg += "<g class=\"series\" clip-path=\"url(#plot-area)\">\n";
    svg += "<polyline fill=\"none\" stroke=\"" + xmlText(series.colour) +
           "\" stroke-width=\"" + number(series.lineWidth) +
           "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
    if (!series.dashPattern.empty())
      svg += " stroke-dasharray=\"" + xmlText(series.dashPattern) + "\"";
    svg += " points=\"" + points + "\"><title>" + xmlText(series.label) + "</title></polyline>\n";
    svg += markers + "</g>\n";
  }

  // Legend.
  Box legend = placeLegend(chart, frame);
  svg += "<g class=\"legend\" font-size=\"" + number(kLegendFontSize) + "\" fill=\"#222\">\n";
  svg += "<rect x=\"" + number(legend.left) + "\" y=\"" + number(legend.top) + "\" width=\"" +
         number(legend.width) + "\" height=\"" + number(legend.height) +
         "\" fill=\"white\" fill-opacity=\"0.92\" stroke=\"#999\" rx=\"3\"/>\n";
  for (std::size_t i = 0; i < chart.series.size(); ++i) {
    const PlotSeries& series = chart.series[i];
    double rowMiddle =
        legend.top + kLegendPadding - 2.0 + kLegendRowHeight * (static_cast<double>(i) + 0.5);
    double sampleLeft = legend.left + kLegendPadding;
    svg += "<line x1=\"" + number(sampleLeft) + "\" y1=\"" + number(rowMiddle) + "\" x2=\"" +
           number(sampleLeft + kLegendSampleWidth) + "\" y2=\"" + number(rowMiddle) +
           "\" stroke=\"" + xmlText(series.colour) + "\" stroke-width=\"" +
           number(series.lineWidth) + "\"";
    if (!series.dashPattern.empty())
      svg += " stroke-dasharray=\"" + xmlText(series.dashPattern) + "\"";
    svg += "/>";
    svg += markerElement(series.marker, sampleLeft + kLegendSampleWidth / 2, rowMiddle,
                         series.colour);
    svg += "<text x=\"" + number(sampleLeft + kLegendSampleWidth + 8.0) + "\" y=\"" +
           number(rowMiddle + 4.5) + "\">" + xmlText(series.label) + "</text>\n";
  }
  svg += "</g>\n</svg>\n";
  return svg;
}

}  // namespace cli
